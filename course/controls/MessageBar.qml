import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A transient message at the bottom of a screen or sheet. show() puts a message up for a
// few seconds; a newer message replaces it. Screen readers hear it as an alert.
Control {
    id: bar

    property int timeout: 4000
    readonly property alias text: message.text

    function show(text) {
        message.text = text
        visible = true
        hideTimer.restart()
    }

    visible: false
    z: 10
    padding: 14
    leftPadding: 16
    rightPadding: 16

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text
    Accessible.ignored: !visible

    contentItem: Label {
        id: message
        color: "white"
        font.pixelSize: 14
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 6
        color: "#323232"
    }

    Timer {
        id: hideTimer
        interval: bar.timeout
        onTriggered: bar.visible = false
    }
}
