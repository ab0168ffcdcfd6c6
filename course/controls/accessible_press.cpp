#include "controls/accessible_press.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QObject>
#include <QQuickItem>
#include <QTimer>

#include <utility>

namespace {

// Clicks its button when the button's accessible object is pressed, unless a handler of the
// control's own (`Accessible.onPressAction: clicked()`) has clicked it in the same press:
// such handlers run first, and one press must make one click.
class ClickOnPress : public QObject {
    Q_OBJECT

public:
    explicit ClickOnPress(QQuickItem* button)
        : QObject(button)
        , m_button(button) {}

public slots:
    void press() {
        if (std::exchange(m_clickedNow, false))
            return;
        if (m_button->isEnabled() && m_button->isVisible())
            QMetaObject::invokeMethod(m_button, "clicked");
    }
    // A click counts for the press being handled only: it is forgotten on the next turn.
    void noteClick() {
        m_clickedNow = true;
        QTimer::singleShot(0, this, [this] { m_clickedNow = false; });
    }

private:
    QQuickItem* m_button;
    bool m_clickedNow = false;
};

QMetaMethod signalOf(const QObject* object, const char* signature) {
    const QMetaObject* type = object->metaObject();
    return type->method(type->indexOfSignal(signature));
}

QMetaMethod slotOf(const QObject* object, const char* signature) {
    const QMetaObject* type = object->metaObject();
    return type->method(type->indexOfSlot(signature));
}

// The `Accessible` attached object of a control, which the control makes itself while
// accessibility is active.
QObject* accessibleAttachedOf(QObject* control) {
    for (QObject* child : control->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// Asked for every object the accessibility tree meets, before Qt Quick makes its interface;
// it makes none itself.
QAccessibleInterface* connectPress(const QString&, QObject* object) {
    auto* button = qobject_cast<QQuickItem*>(object);
    if (!button || !button->inherits("QQuickAbstractButton") ||
        button->property("checkable").toBool() || button->findChild<ClickOnPress*>())
        return nullptr;
    QObject* attached = accessibleAttachedOf(button);
    if (!attached)
        return nullptr;
    const QMetaMethod pressed = signalOf(attached, "pressAction()");
    const QMetaMethod clicked = signalOf(button, "clicked()");
    if (!pressed.isValid() || !clicked.isValid())
        return nullptr;
    auto* clicker = new ClickOnPress(button);
    QObject::connect(button, clicked, clicker, slotOf(clicker, "noteClick()"));
    QObject::connect(attached, pressed, clicker, slotOf(clicker, "press()"));
    return nullptr;
}

} // namespace

void installAccessiblePress() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(connectPress);
}

#include "accessible_press.moc"
