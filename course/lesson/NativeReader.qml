import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Course

// The lesson body: the title block, the sections with their artefact insets, and the
// theme-character block, built lazily as they scroll into view. On a wide window the text
// keeps a comfortable reading width.
ListView {
    id: reader

    required property var lesson
    required property ReaderStyle readerStyle

    readonly property real columnWidth: Math.min(width - 40, 760)

    objectName: "nativeReader"
    clip: true
    topMargin: 16
    bottomMargin: 32
    boundsBehavior: Flickable.StopAtBounds
    model: NativeReaderModel {
        lesson: reader.lesson
    }
    ScrollBar.vertical: ScrollBar {}

    // Keyboard reading: arrows by a line, pages by a screen.
    function scrollBy(delta) {
        contentY = Math.max(originY - topMargin,
                            Math.min(contentY + delta, originY + contentHeight - height + bottomMargin))
    }
    Keys.onUpPressed: scrollBy(-40)
    Keys.onDownPressed: scrollBy(40)
    Keys.onPressed: event => {
                        if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) {
                            scrollBy(height * 0.9)
                            event.accepted = true
                        } else if (event.key === Qt.Key_PageUp) {
                            scrollBy(-height * 0.9)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Home) {
                            positionViewAtBeginning()
                            event.accepted = true
                        } else if (event.key === Qt.Key_End) {
                            positionViewAtEnd()
                            event.accepted = true
                        }
                    }

    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: "title"
            BodyTitle {
                readerStyle: reader.readerStyle
                columnWidth: reader.columnWidth
                width: ListView.view.width
            }
        }
        DelegateChoice {
            roleValue: "section"
            BodySection {
                readerStyle: reader.readerStyle
                columnWidth: reader.columnWidth
                width: ListView.view.width
            }
        }
        DelegateChoice {
            roleValue: "zi"
            ZiBlock {
                readerStyle: reader.readerStyle
                columnWidth: reader.columnWidth
                width: ListView.view.width
            }
        }
    }
}
