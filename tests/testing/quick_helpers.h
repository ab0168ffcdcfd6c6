#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Clicks the middle of an item, as a user would.
inline void clickItem(QQuickView& view, QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
}

// An item's `itemAt(index)` or `itemAtIndex(index)`, for tab bars and list views.
inline QQuickItem* itemAt(QQuickItem* container, const char* method, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(container, method, Q_RETURN_ARG(QQuickItem*, item),
                              Q_ARG(int, index));
    return item;
}

// Searches the visual tree, which also holds popups and the delegates of repeaters.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The texts of every item under the root (labels, text fields), in tree order.
inline QStringList textsUnder(QQuickItem* root) {
    QStringList texts;
    for (QQuickItem* child : root->childItems()) {
        if (const QVariant text = child->property("text"); text.isValid())
            texts.append(text.toString());
        texts.append(textsUnder(child));
    }
    return texts;
}

// Types ASCII text into the window's focused item, key by key.
inline void typeText(QWindow& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

// The text items under the root (popups included, when the root is the window's content)
// that show the marker, and those of them that would read it as markup: any text format but
// plain text lets a tag in a server's text fetch an image or change what is shown.
struct MarkerShown {
    int items = 0;
    QStringList asMarkup;
};
inline MarkerShown markerShown(QQuickItem* root, const QString& marker) {
    MarkerShown shown;
    for (QQuickItem* child : root->childItems()) {
        const QVariant text = child->property("text");
        const QVariant format = child->property("textFormat");
        if (text.isValid() && format.isValid() && text.toString().contains(marker)) {
            ++shown.items;
            if (format.toInt() != 0) // Text.PlainText
                shown.asMarkup.append(text.toString());
        }
        const MarkerShown below = markerShown(child, marker);
        shown.items += below.items;
        shown.asMarkup += below.asMarkup;
    }
    return shown;
}
