#include "shell/first_frame_watcher.h"

#include <QQuickWindow>

FirstFrameWatcher::FirstFrameWatcher(QQuickItem* parent)
    : QQuickItem(parent) {}

void FirstFrameWatcher::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || m_done)
        return;
    QObject::disconnect(m_connection);
    if (data.window) {
        m_connection = connect(data.window, &QQuickWindow::frameSwapped, this,
                               &FirstFrameWatcher::onFrameSwapped, Qt::QueuedConnection);
        data.window->update();
    }
}

void FirstFrameWatcher::onFrameSwapped() {
    if (m_done)
        return;
    m_done = true;
    QObject::disconnect(m_connection);
    emit drawn();
}
