import QtQuick
import QtQuick.Layouts
import Course

// An artefact under the section it illustrates: heading, picture, caption, why it belongs
// here, and a note. A picture that cannot be loaded leaves no gap.
FramedBox {
    id: inset

    required property ReaderStyle readerStyle
    required property var inset

    objectName: "realInset"
    fill: readerStyle.warmFill
    frame: readerStyle.warmBorder

    BodyText {
        Layout.fillWidth: true
        readerStyle: inset.readerStyle
        text: "真实文物 · 对照这一段看"
        bold: true
        scale: 0.82
    }
    Image {
        id: picture
        objectName: "insetImage"
        Layout.fillWidth: true
        Layout.preferredHeight: status === Image.Ready ? Math.min(width * implicitHeight / Math.max(1, implicitWidth), 420) : 0
        visible: status === Image.Ready
        source: inset.inset.image
        sourceSize.width: 1200
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        mipmap: true
    }
    BodyText {
        Layout.fillWidth: true
        readerStyle: inset.readerStyle
        text: inset.inset.caption
        bold: true
        scale: 0.9
    }
    BodyText {
        Layout.fillWidth: true
        visible: inset.inset.why !== ""
        readerStyle: inset.readerStyle
        text: inset.inset.why
        scale: 0.82
    }
    BodyText {
        Layout.fillWidth: true
        visible: inset.inset.note !== ""
        readerStyle: inset.readerStyle
        text: inset.inset.note
        scale: 0.76
        opacity: 0.8
    }
}
