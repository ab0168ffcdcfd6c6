#pragma once

#include "app_export.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Tells, once, when the window holding this item has drawn its first frame since the item
// joined it. The render thread reports frames; the signal arrives on the item's thread.
class APP_EXPORT FirstFrameWatcher : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FirstFrameWatcher(QQuickItem* parent = nullptr);

signals:
    void drawn();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void onFrameSwapped();

    QMetaObject::Connection m_connection;
    bool m_done = false;
};
