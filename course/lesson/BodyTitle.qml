import QtQuick
import QtQuick.Layouts
import Course

// The lesson's title, its tag line, and a thin rule closing the block.
Item {
    id: block

    required property var item
    required property ReaderStyle readerStyle
    required property real columnWidth

    implicitHeight: column.implicitHeight + 8

    ColumnLayout {
        id: column
        width: block.columnWidth
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4

        BodyText {
            Layout.fillWidth: true
            readerStyle: block.readerStyle
            text: block.item.title
            bold: true
            scale: 1.55
            Accessible.role: Accessible.Heading
        }
        BodyText {
            Layout.fillWidth: true
            visible: block.item.tagLine !== ""
            readerStyle: block.readerStyle
            text: block.item.tagLine
            scale: 0.82
            opacity: 0.8
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1
            color: block.readerStyle.rule
        }
    }
}
