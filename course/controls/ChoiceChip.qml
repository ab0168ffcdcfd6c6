import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Course

// A choice chip: one of a row of choices, marked when chosen. The mark follows `checked`,
// which the owner sets once the choice has been stored; a tap only asks for it. To a
// screen reader it is a radio button, and its press and toggle actions ask as a tap does.
T.RadioButton {
    id: chip

    checkable: false
    autoExclusive: false
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    indicator: null

    Accessible.onPressAction: clicked()
    Accessible.onToggleAction: clicked()

    contentItem: Text {
        text: chip.text
        font.pixelSize: 15
        color: chip.checked ? "white" : AppPalette.appBarText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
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
