import QtQuick
import QtQuick.Controls

// A tool bar button that shows only its icon. Its text is both the tooltip and the name a
// screen reader speaks; while hidden it leaves the accessibility tree.
ToolButton {
    display: AbstractButton.IconOnly
    ToolTip.text: text
    ToolTip.visible: hovered
    ToolTip.delay: 500
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: clicked()
}
