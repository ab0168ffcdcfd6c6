import QtQuick
import QtQuick.Layouts
import Course

// The lesson's theme character: heading with pinyin, the character large, its written
// forms one per line, and what it tells. Without a character, a small gap.
Item {
    id: block

    required property var item
    required property ReaderStyle readerStyle
    required property real columnWidth

    readonly property bool hasEntry: item.word !== undefined

    implicitHeight: hasEntry ? box.implicitHeight + 16 : 8

    FramedBox {
        id: box
        visible: block.hasEntry
        width: block.columnWidth
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        fill: block.readerStyle.greenFill
        frame: block.readerStyle.greenBorder

        BodyText {
            Layout.fillWidth: true
            readerStyle: block.readerStyle
            text: block.item.heading || ""
            bold: true
        }
        BodyText {
            readerStyle: block.readerStyle
            text: block.item.word || ""
            bold: true
            scale: 2.2
        }
        Item {
            visible: (block.item.forms || []).length > 0
            implicitHeight: 4
        }
        Repeater {
            model: block.item.forms || []
            BodyText {
                required property string modelData
                Layout.fillWidth: true
                readerStyle: block.readerStyle
                text: modelData
                scale: 0.84
            }
        }
        Repeater {
            model: block.item.texts || []
            BodyText {
                required property string modelData
                Layout.fillWidth: true
                Layout.topMargin: 6
                readerStyle: block.readerStyle
                text: modelData
                scale: 0.88
            }
        }
    }
}
