import QtQuick
import QtQuick.Controls

// A small rounded label: the text in its colour on a faint fill of it, framed by it.
Label {
    id: seal

    required property color tone

    font.pixelSize: 12
    textFormat: Text.PlainText
    color: tone
    leftPadding: 8
    rightPadding: 8
    topPadding: 3
    bottomPadding: 3
    Accessible.ignored: !visible
    background: Rectangle {
        radius: 6
        color: Qt.rgba(seal.tone.r, seal.tone.g, seal.tone.b, 0.1)
        border.color: seal.tone
    }
}
