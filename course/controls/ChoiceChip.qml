import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Course

// A choice chip: one of a row of choices, marked when chosen. The mark follows `checked`,
// which the owner sets once the choice has been stored.
AbstractButton {
    id: chip

    checkable: false
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6

    Accessible.role: Accessible.RadioButton
    Accessible.checked: checked

    contentItem: Text {
        text: chip.text
        font.pixelSize: 15
        color: chip.checked ? "white" : AppPalette.appBarText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: 34
        radius: height / 2
        color: chip.checked ? AppPalette.primary : (chip.hovered ? "#EFE6D2" : "transparent")
        border.width: chip.checked ? 0 : 1
        border.color: chip.visualFocus ? AppPalette.primary : "#C9BEA8"
    }

    Keys.onReturnPressed: clicked()
}
