#pragma once

#include "app_export.h"

#include <QDateTime>

// The time of day, behind an interface so that schedules and time stamps can be tested.
class APP_EXPORT Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0; // milliseconds since the Unix epoch
    QDateTime localNow() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
};

class APP_EXPORT SystemClock : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
