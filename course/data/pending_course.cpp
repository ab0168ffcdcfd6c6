#include "data/pending_course.h"

PendingCourse::PendingCourse(QObject* parent)
    : QObject(parent) {}

void PendingCourse::start(std::shared_ptr<const AssetBundle> assets) {
    QCoro::connect(CourseData::load(std::move(assets)), this,
                   [this](Result<Eras> outcome) { settle(std::move(outcome)); });
}

void PendingCourse::settle(Result<Eras> outcome) {
    if (m_status != Status::Loading)
        return;
    if (outcome) {
        m_eras = std::make_shared<const Eras>(std::move(outcome).value());
        m_status = Status::Ready;
    } else {
        m_error = outcome.error();
        m_status = Status::Failed;
    }
    emit settled();
}
