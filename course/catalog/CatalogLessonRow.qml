import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Course

// A lesson of the catalogue: its title, its name, and its reading time. To a screen reader
// it is a button named by the title and the name.
AbstractButton {
    id: row

    required property int index
    required property string kind
    required property string title
    required property string name
    required property string minutes
    required property bool quizDone
    property bool highlighted: false

    leftPadding: 28
    rightPadding: 24
    topPadding: 10
    bottomPadding: 10
    focusPolicy: Qt.NoFocus

    Accessible.name: (name === "" ? title : title + "，" + name) + (quizDone ? "，已答对全部小测验" : "")
    // "12′" spoken as minutes.
    Accessible.description: minutes === "" ? "" : minutes.slice(0, -1) + " 分钟"
    Accessible.onPressAction: clicked()
    Accessible.ignored: !visible

    // Pressed darkest, then the keyboard's current row in the primary colour, then hover.
    background: Rectangle {
        color: row.down ? "#1F2B2622"
                        : row.highlighted ? "#262F6F62" : row.hovered ? "#0F2B2622" : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: 17
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: row.name
                color: "#8A5A3B"
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        // The lesson's quiz is all right: a small seal, named in the row's own name.
        Label {
            objectName: "quizDoneMark"
            visible: row.quizDone
            text: "✓"
            color: "white"
            font.pixelSize: 13
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            background: Rectangle {
                radius: 11
                color: AppPalette.primary
            }
            ToolTip.text: "已答对全部小测验"
            ToolTip.visible: row.hovered && visible
            ToolTip.delay: 500
            Accessible.ignored: true
        }
        Label {
            visible: row.minutes !== ""
            text: row.minutes
            color: "grey"
            font.pixelSize: 14
            Accessible.ignored: true
        }
    }
}
