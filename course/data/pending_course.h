#pragma once

#include "app_export.h"
#include "data/course.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The one load of the course data in a run, shared by every tab and every page opened
// from them; it keeps its outcome, so late comers see the same result.
class APP_EXPORT PendingCourse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the home page")
    Q_PROPERTY(Status status READ status NOTIFY settled)
    Q_PROPERTY(QString error READ error NOTIFY settled)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit PendingCourse(QObject* parent = nullptr);

    // Starts CourseData::load() and keeps its outcome.
    void start(std::shared_ptr<const AssetBundle> assets);
    void settle(Result<Eras> outcome);

    Status status() const { return m_status; }
    QString error() const { return m_error; }
    // The eras once ready; empty before and after a failure.
    const Eras& eras() const { return *m_eras; }
    // The same list, shared, so a lesson handed to another page keeps it alive.
    std::shared_ptr<const Eras> sharedEras() const { return m_eras; }

signals:
    void settled();

private:
    Status m_status = Status::Loading;
    QString m_error;
    std::shared_ptr<const Eras> m_eras = std::make_shared<const Eras>();
};
