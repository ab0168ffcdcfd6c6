import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// Start, pause, resume and stop the reading of a lesson by the system's speech engine.
// Messages go to the screen's message bar.
ToolBar {
    id: bar

    property alias owner: reading.owner
    property alias text: reading.text
    property MessageBar messageBar

    readonly property alias viewModel: reading

    Material.elevation: 0
    Material.background: "transparent"

    TtsBarViewModel {
        id: reading
        onMessage: (text, action, durationMs, persistent) => {
            if (!bar.messageBar)
                return
            if (persistent)
                bar.messageBar.hide()
            bar.messageBar.show(text, action, durationMs, persistent,
                                action ? () => reading.openVoiceSettingsFromMessage() : null)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        IconButton {
            objectName: "ttsMain"
            icon.source: reading.reading ? "icons/pause.svg" : "icons/play.svg"
            icon.color: AppPalette.primary
            text: reading.mainTip
            onClicked: reading.pressMain()
        }
        IconButton {
            objectName: "ttsStop"
            visible: reading.active
            icon.source: "icons/stop.svg"
            icon.color: AppPalette.primary
            text: "停止朗读"
            onClicked: reading.stop()
        }
        IconButton {
            objectName: "ttsRefresh"
            icon.source: "icons/refresh.svg"
            text: "刷新语音（重新探测语音引擎）"
            onClicked: reading.refresh()
        }
        Label {
            objectName: "ttsStatus"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: reading.statusLine
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#5A524C"
        }
        IconButton {
            objectName: "ttsVoiceSettings"
            icon.source: "icons/voice_settings.svg"
            text: "语音设置"
            onClicked: reading.openVoiceSettings()
        }
    }
}
