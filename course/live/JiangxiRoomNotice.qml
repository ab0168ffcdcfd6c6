import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// Why the user is not in the room, and the ways on: centred, scrolling when short of room.
Flickable {
    id: notice

    required property JiangxiRoomViewModel room

    signal back

    readonly property string heading: room.connecting ? "正在入席…"
        : room.reason === "ended" ? "这场讲席已散"
        : room.reason === "network" ? "暂时连不上讲席"
        : room.reason === "config" ? "互动席位尚未备好" : "尚未入席"
    readonly property string detail: room.connecting ? "请先联网，静候片刻"
        : room.reason === "ended" ? "课录整理好后，可在讲席页观看。"
        : room.reason === "network" ? (room.errorText !== "" ? room.errorText : "请稍后再试。")
        : room.reason === "config" ? "这场讲席还没有配置互动席位。若只想听讲，可回讲席页走轻量听讲。"
        : "点下方按钮重新入席。"
    readonly property url iconSource: room.reason === "ended" ? "icons/history.svg"
        : room.reason === "network" ? "icons/no_network.svg"
        : room.reason === "config" ? "icons/settings.svg" : "icons/chair.svg"
    readonly property bool canRetry: !room.connecting && room.reason !== "ended"

    contentHeight: Math.max(height, column.implicitHeight + 48)
    clip: true
    Accessible.ignored: !visible

    ColumnLayout {
        id: column
        width: Math.min(notice.width - 48, 420)
        x: (notice.width - width) / 2
        y: (notice.contentHeight - implicitHeight) / 2
        spacing: 12

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: notice.room.connecting
            running: visible
            Accessible.name: "正在入席"
            Accessible.ignored: !visible
        }
        Image {
            Layout.alignment: Qt.AlignHCenter
            visible: !notice.room.connecting
            source: notice.iconSource
            sourceSize: Qt.size(56, 56)
            opacity: 0.6
            Accessible.ignored: true
        }
        // A plain Text keeps the heading role, which a Label would reset.
        Text {
            objectName: "noticeHeading"
            color: AppPalette.appBarText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: notice.heading
            textFormat: Text.PlainText
            font.pixelSize: 19
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.ignored: !notice.visible
        }
        Label {
            objectName: "noticeText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: notice.detail
            textFormat: Text.PlainText
            color: "#5C544C"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.ignored: !notice.visible
        }
        JxFilledButton {
            objectName: "retryButton"
            Layout.topMargin: 8
            visible: notice.canRetry
            text: "重新入席"
            icon.source: "icons/ear.svg"
            fill: AppPalette.accent
            onClicked: notice.room.retry()
        }
        // Alone it is the way on, so it is filled; under "重新入席" a plain text button.
        JxFilledButton {
            objectName: "backToListFilled"
            visible: !notice.room.connecting && !notice.canRetry
            text: "回讲席页"
            fill: AppPalette.primary
            onClicked: notice.back()
        }
        Button {
            objectName: "backToList"
            Layout.alignment: Qt.AlignHCenter
            visible: notice.canRetry
            flat: true
            text: "回讲席页"
            Material.foreground: AppPalette.primary
            Accessible.name: text
            Accessible.ignored: !visible
            Accessible.onPressAction: clicked()
            onClicked: notice.back()
        }
    }
}
