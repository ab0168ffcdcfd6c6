import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// Start, pause, resume and stop the reading of a lesson by the system's speech engine.
// Messages go to the screen's message bar.
ToolBar {
    id: bar

    property alias owner: state.owner
    property alias text: state.text
    property MessageBar messageBar

    readonly property alias viewModel: state

    Material.elevation: 0
    Material.background: "transparent"

    TtsBarViewModel {
        id: state
        onMessage: (text, action, durationMs, persistent) => {
            if (!bar.messageBar)
                return
            if (persistent)
                bar.messageBar.hide()
            bar.messageBar.show(text, action, durationMs, persistent,
                                action ? () => state.openVoiceSettingsFromMessage() : null)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            objectName: "ttsMain"
            icon.source: state.reading ? "icons/pause.svg" : "icons/play.svg"
            icon.color: AppPalette.primary
            ToolTip.text: state.mainTip
            ToolTip.visible: hovered
            ToolTip.delay: 500
            Accessible.name: state.mainTip
            onClicked: state.pressMain()
        }
        ToolButton {
            objectName: "ttsStop"
            visible: state.active
            icon.source: "icons/stop.svg"
            icon.color: AppPalette.primary
            ToolTip.text: "停止朗读"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            Accessible.name: ToolTip.text
            onClicked: state.stop()
        }
        ToolButton {
            objectName: "ttsRefresh"
            icon.source: "icons/refresh.svg"
            ToolTip.text: "刷新语音（重新探测语音引擎）"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            Accessible.name: ToolTip.text
            onClicked: state.refresh()
        }
        Label {
            objectName: "ttsStatus"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: state.statusLine
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#5A524C"
        }
        ToolButton {
            objectName: "ttsVoiceSettings"
            icon.source: "icons/voice_settings.svg"
            ToolTip.text: "语音设置"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            Accessible.name: ToolTip.text
            onClicked: state.openVoiceSettings()
        }
    }
}
