import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Course

// A flat app bar in the page colour: optional back button, left-aligned title, actions,
// and optionally a row under them (a search field).
ToolBar {
    id: bar

    property string title
    property int titleSize: 20
    property bool backButton: false
    default property alias actions: actionRow.data
    property alias below: belowColumn.data

    signal back

    // While its page is hidden, the bar and everything on it leave the accessibility tree
    // (Qt 6.4 keeps hidden items in it otherwise).
    Accessible.ignored: !visible
    Material.elevation: 0
    Material.background: AppPalette.background
    Material.foreground: AppPalette.appBarText

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: bar.backButton ? 4 : 16
            Layout.rightMargin: 8
            spacing: 4

            IconButton {
                objectName: "backButton"
                visible: bar.backButton
                icon.source: "icons/back.svg"
                text: "返回"
                onClicked: bar.back()
            }
            // A plain Text: the controls' Label would reset the heading role to a label's.
            Text {
                Layout.fillWidth: true
                text: bar.title
                color: bar.Material.foreground
                font.pixelSize: bar.titleSize
                font.bold: true
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.ignored: !visible
            }
            RowLayout {
                id: actionRow
                spacing: 0
            }
        }
        ColumnLayout {
            id: belowColumn
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
