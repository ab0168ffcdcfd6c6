import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Course

// One option of a quiz question. Once its question is answered it shows its state by a mark
// and a fill (never by colour alone) and tells a screen reader the same in words.
T.Button {
    id: control

    // {text, state, mark, stateText}; state is open, chosen, right, wrong, answer or other.
    required property var option
    required property ReaderStyle readerStyle

    readonly property string optionState: option.state
    // What a screen reader says: the option, and its state once answered.
    readonly property string spokenName: option.stateText === "" ? option.text
                                                                 : option.text + "，" + option.stateText
    readonly property bool marked: optionState === "right" || optionState === "wrong"
                                   || optionState === "answer"

    signal ensureVisible(Item item)

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    text: option.text

    Accessible.role: Accessible.Button
    Accessible.name: spokenName
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onActiveFocusChanged: if (activeFocus)
                              ensureVisible(control)

    contentItem: Item {
        implicitWidth: label.implicitWidth + label.x
        implicitHeight: Math.max(mark.implicitHeight, label.implicitHeight)

        Text {
            id: mark
            objectName: "quizMark"
            visible: control.marked
            text: control.option.mark
            font: control.readerStyle.font(true, 0.95)
            color: control.optionState === "wrong" ? control.readerStyle.wrongMark
                                                   : control.readerStyle.rightMark
            Accessible.ignored: true
        }
        Text {
            id: label
            x: mark.visible ? mark.implicitWidth + 8 : 0
            width: parent.width - x
            text: control.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: control.readerStyle.font(control.optionState === "right"
                                           || control.optionState === "chosen", 0.95)
            color: control.readerStyle.textColor
            opacity: control.optionState === "other" ? 0.6 : 1.0
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        radius: 8
        color: control.optionState === "right" ? control.readerStyle.rightFill
             : control.optionState === "wrong" ? control.readerStyle.wrongFill
             : control.hovered && control.optionState === "open" ? Qt.rgba(0.5, 0.5, 0.5, 0.12)
             : "transparent"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? AppPalette.primary
                    : control.optionState === "answer" || control.optionState === "right"
                      ? control.readerStyle.rightMark
                    : control.optionState === "wrong" ? control.readerStyle.wrongMark
                    : control.readerStyle.rule
    }
}
