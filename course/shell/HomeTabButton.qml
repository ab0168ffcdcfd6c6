import QtQuick
import QtQuick.Controls

// A tab of the home page's bar; a screen reader's press action selects it like a tap.
TabButton {
    display: AbstractButton.TextUnderIcon
    icon.width: 22
    icon.height: 22
    Accessible.onPressAction: TabBar.tabBar.setCurrentIndex(TabBar.index)
    Accessible.ignored: !visible
}
