#pragma once

#include <QObject>

// Tells the reading loop that the chunk being spoken has ended, once.
class ChunkSignal : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    void complete() {
        if (m_done)
            return;
        m_done = true;
        emit completed();
    }

signals:
    void completed();

private:
    bool m_done = false;
};
