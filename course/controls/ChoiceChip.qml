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

    // A screen reader's actions choose the chip as a tap does; left to the default, they
    // would flip the mark without storing the choice.
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: clicked()
    Accessible.onToggleAction: clicked()

    contentItem: Text {
        text: chip.text
        Accessible.ignored: true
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
