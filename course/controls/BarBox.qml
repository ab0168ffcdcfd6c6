import QtQuick
import QtQuick.Layouts

// A box tinted with a colour, with a bar of that colour down its left edge.
Rectangle {
    id: box

    required property color tint
    property real tintOpacity: 0.1
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 20
    radius: 6
    color: Qt.rgba(tint.r, tint.g, tint.b, tintOpacity)
    clip: true

    Rectangle {
        width: 3
        height: parent.height
        color: box.tint
    }

    ColumnLayout {
        id: column
        x: 15
        y: 10
        width: parent.width - 27
        spacing: 4
    }
}
