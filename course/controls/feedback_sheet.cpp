#include "controls/feedback_sheet.h"

#include "feedback/feedback_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <algorithm>

FeedbackSheetViewModel::FeedbackSheetViewModel(QObject* parent)
    : QObject(parent) {}

QStringList FeedbackSheetViewModel::kindLabels() {
    QStringList labels;
    for (const FeedbackKind kind : {FeedbackKind::typo, FeedbackKind::pronunciation,
                                    FeedbackKind::content, FeedbackKind::other})
        labels.append(feedbackKindLabel(feedbackKindName(kind)));
    return labels;
}

void FeedbackSheetViewModel::setKind(int kind) {
    kind = std::clamp(kind, 0, 3);
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString FeedbackSheetViewModel::hint() const {
    return feedbackHint(FeedbackKind(m_kind));
}

void FeedbackSheetViewModel::reset(const QString& lessonId, int initialKind) {
    m_lessonId = lessonId;
    emit lessonIdChanged();
    setKind(initialKind);
    m_busy = false;
    emit busyChanged();
}

namespace {
QCoro::Task<> store(QPointer<FeedbackSheetViewModel> sheet, QString text, FeedbackKind kind,
                    QString lessonId, std::function<void(const FeedbackResult&)> done) {
    const FeedbackResult result = co_await FeedbackService::instance().submit(text, kind, lessonId);
    if (sheet)
        done(result);
}
} // namespace

void FeedbackSheetViewModel::submit(const QString& text) {
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    store(this, text, FeedbackKind(m_kind), m_lessonId, [this](const FeedbackResult& result) {
        if (!result.ok) {
            m_busy = false;
            emit busyChanged();
        }
        emit finished(result.ok, result.message);
    });
}
