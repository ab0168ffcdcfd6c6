import QtQuick
import Course

// Text of the lesson body in the style the reader settings give for its weight and scale.
// `marked` draws <b> runs bold; otherwise the text is shown as it is.
Text {
    required property ReaderStyle readerStyle
    property bool bold: false
    property real scale: 1.0
    property bool marked: false

    font: readerStyle.font(bold, scale)
    color: readerStyle.textColor
    textFormat: marked ? Text.StyledText : Text.PlainText
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: readerStyle.lineHeight(scale)
    verticalAlignment: Text.AlignVCenter

    Accessible.role: Accessible.StaticText
    Accessible.name: marked ? Accessible.stripHtml(text) : text
    Accessible.ignored: !visible || text === ""
}
