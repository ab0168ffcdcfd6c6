import QtQuick
import QtQuick.Layouts

// A filled box with a thin border and rounded corners that clip its content.
Rectangle {
    id: box

    required property color fill
    required property color frame
    property real padding: 14
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 2 * padding
    radius: 8
    color: fill
    border.width: 1
    border.color: frame
    clip: true

    ColumnLayout {
        id: column
        x: box.padding
        y: box.padding
        width: parent.width - 2 * box.padding
        spacing: 6
    }
}
