import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// The reader settings: size, weight, theme and font, each a row of chips. Every choice is
// stored at once; the lesson body follows when the sheet closes. A choice that could not
// be stored stays unmarked, and a message at the bottom of the sheet says so.
Drawer {
    id: sheet

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 32, parent ? parent.height * 0.9 : 600)
    modal: true
    Material.background: AppPalette.background
    parent: Overlay.overlay

    Loader {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        // A fresh sheet each time it opens, starting from the stored choices.
        active: sheet.visible
        sourceComponent: ColumnLayout {
            spacing: 10

            ReaderSettingsViewModel {
                id: settings
                onWriteFailed: message => messageBar.show(message)
            }

            // Names the sheet for a screen reader: Qt 6.4 names a drawer's node only from an
            // Accessible.name set on the drawer itself, which it warns about on every load.
            // A plain Text: the controls' Label would reset the heading role to a label's.
            Text {
                text: "阅读设置"
                color: AppPalette.appBarText
                font.pixelSize: 18
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: "字号、字重、主题、字体都记在你本机，下次自动沿用"
                color: "grey"
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: "#D8CDB6"
            }
            Repeater {
                model: settings.rows
                delegate: RowLayout {
                    id: settingRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12

                    Label {
                        text: settingRow.modelData.label
                        Layout.preferredWidth: 48
                        font.pixelSize: 15
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: settingRow.modelData.chips
                            delegate: ChoiceChip {
                                required property var modelData
                                objectName: "chip_" + modelData.value
                                text: modelData.label
                                // The row's label gives the chip its context: "字号 大".
                                Accessible.name: settingRow.modelData.label + " " + modelData.label
                                checked: settings.marks[settingRow.modelData.key] === modelData.value
                                onClicked: settings.choose(settingRow.modelData.key, modelData.value)
                            }
                        }
                    }
                }
            }
            // Under the chips, so it never covers one; the sheet grows to hold it.
            MessageBar {
                id: messageBar
                objectName: "readerSettingsMessage"
                Layout.fillWidth: true
                Layout.topMargin: 4
            }
        }
    }
}
