import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One line of secondary information: a small icon and one line of text.
RowLayout {
    id: meta

    property url iconSource
    property alias text: label.text

    spacing: 6
    Image {
        source: meta.iconSource
        sourceSize: Qt.size(16, 16)
        opacity: 0.6
        Accessible.ignored: true
    }
    Label {
        id: label
        Layout.fillWidth: true
        font.pixelSize: 13
        textFormat: Text.PlainText
        color: "#5C544C"
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: !meta.visible
    }
}
