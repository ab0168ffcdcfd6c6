import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What the course tab shows when the course data could not be loaded: an error icon, the
// line "课程数据加载失败" and, smaller, the error's own text.
ColumnLayout {
    id: failure

    required property string error

    spacing: 8

    Image {
        Layout.alignment: Qt.AlignHCenter
        source: "icons/error_accent.svg"
        sourceSize: Qt.size(40, 40)
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: "课程数据加载失败"
        font.pixelSize: 17
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: failure.error
        color: "grey"
        font.pixelSize: 13
    }
}
