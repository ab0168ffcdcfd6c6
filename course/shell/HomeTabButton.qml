import QtQuick
import QtQuick.Controls

TabButton {
    display: AbstractButton.TextUnderIcon
    icon.width: 22
    icon.height: 22
}
