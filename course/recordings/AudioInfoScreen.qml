import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// The recordings on this machine: how many, how large, where; the manifest's recordings
// not here yet, to download; a tap plays one, the bin deletes it after asking.
Page {
    id: screen

    property StackView navigation

    readonly property alias viewModel: info

    title: "本机配音"
    // Pages under the current one stay out of the accessibility tree.
    Accessible.ignored: !visible

    function goBack() {
        if (navigation && navigation.currentItem === screen)
            navigation.pop()
    }

    AudioInfoViewModel {
        id: info
        onMessage: text => messages.show(text, "", 0, false)
        onUnplayable: (text, action, name) => messages.show(text, action, 0, true,
                                                            () => info.downloadAgain(name))
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left", StandardKey.Back]
        enabled: screen.StackView.status === StackView.Active && !deleteDialog.visible
        onActivated: screen.goBack()
    }

    header: AppToolBar {
        title: "本机配音"
        titleSize: 18
        backButton: true
        onBack: screen.goBack()
    }

    background: Rectangle {
        color: AppPalette.background
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: info.loading
        visible: running
        Accessible.name: "正在加载"
        Accessible.ignored: !visible
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !info.loading
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 760)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            spacing: 10

            AudioSummaryCard {
                Layout.fillWidth: true
                summary: info.summary
                folderPath: info.folderPath
            }

            Pane {
                objectName: "downloadableCard"
                Layout.fillWidth: true
                visible: info.downloadable.length > 0
                Accessible.ignored: !visible
                padding: 14
                background: Rectangle {
                    color: "#FBF7EE"
                    radius: 12
                    border.color: "#E8DEC8"
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 4
                    Label {
                        objectName: "downloadableTitle"
                        text: "可下载的配音（" + info.downloadable.length + " 课）"
                        font.bold: true
                        font.pixelSize: 15
                        Accessible.ignored: !visible
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "点「下载」取回本机后即可离线收听，下载过一次就不再占用网络。"
                        wrapMode: Text.Wrap
                        color: "grey"
                        font.pixelSize: 13
                        Accessible.ignored: !visible
                    }
                }
            }

            Repeater {
                objectName: "downloadableList"
                model: info.downloadable
                delegate: DownloadableRow {
                    required property var modelData
                    Layout.fillWidth: true
                    title: modelData.title
                    detail: modelData.detail
                    onDownload: info.download(modelData.lessonId)
                }
            }

            Label {
                objectName: "emptyText"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                visible: info.files.length === 0
                Accessible.ignored: !visible
                horizontalAlignment: Text.AlignHCenter
                text: "还没有放入配音文件"
                color: "grey"
            }

            Repeater {
                objectName: "fileList"
                model: info.files
                delegate: InstalledRecordingCard {
                    required property var modelData
                    Layout.fillWidth: true
                    name: modelData.name
                    sizeText: modelData.sizeText
                    onPlay: info.playPause(modelData.name)
                    onRemove: deleteDialog.ask(modelData.name)
                }
            }
        }
    }

    DeleteRecordingDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        onConfirmed: name => info.remove(name)
    }

    MessageBar {
        id: messages
        objectName: "messageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        z: 2
    }
}
