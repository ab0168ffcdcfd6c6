#include "feedback/feedback_box.h"

#include "feedback/feedback_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace {
QCoro::Task<> load(QPointer<FeedbackBoxViewModel> box, bool* loading, QVariantList* cards) {
    const QList<FeedbackItem> items = co_await FeedbackService::instance().pendingItems();
    if (!box)
        co_return;
    for (const FeedbackItem& item : items) {
        cards->append(QVariantMap{{u"label"_qs, feedbackKindLabel(item.kind)},
                                  {u"lessonId"_qs, item.lessonId},
                                  {u"date"_qs, feedbackDate(item.at)},
                                  {u"detail"_qs, item.detail},
                                  {u"quote"_qs, item.quote}});
    }
    *loading = false;
    emit box->itemsChanged();
}
} // namespace

FeedbackBoxViewModel::FeedbackBoxViewModel(QObject* parent)
    : QObject(parent) {
    load(this, &m_loading, &m_items);
}
