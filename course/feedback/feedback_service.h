#pragma once

#include "app_export.h"
#include "base/json.h"
#include "platform/clock.h"
#include "platform/preferences.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

enum class FeedbackKind { typo, pronunciation, content, other };

// The stored name ("typo", …) and the label a reader sees ("错别字", …).
APP_EXPORT QString feedbackKindName(FeedbackKind kind);
APP_EXPORT QString feedbackKindLabel(const QString& storedName);
// The example shown in the empty text field for the kind.
APP_EXPORT QString feedbackHint(FeedbackKind kind);

// One report, as stored: five strings, in this member order.
struct APP_EXPORT FeedbackItem {
    QString kind;
    QString detail;
    QString lessonId;
    QString quote;
    QString at; // local time, 2026-03-05T09:07:00.000

    Json toJson() const;
    // Absent when the text is not an object or a member is neither a string nor null.
    static std::optional<FeedbackItem> fromText(const QString& text);
    bool operator==(const FeedbackItem&) const = default;
};

struct APP_EXPORT FeedbackResult {
    bool ok = false;
    QString message;
};

// "2026-03-05 09:07" from a stored time stamp, as written (no time-zone conversion); empty
// when it is not an ISO 8601 date and time.
APP_EXPORT QString feedbackDate(const QString& at);

// Reports of wrong characters, readings and content, queued on this machine (newest 50).
class APP_EXPORT FeedbackService : public QObject {
    Q_OBJECT

public:
    static constexpr int queueLimit = 50;
    static constexpr int minimumLength = 4;

    FeedbackService(std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock);

    static FeedbackService& instance();
    static void setInstance(std::unique_ptr<FeedbackService> service);

    QCoro::Task<FeedbackResult> submit(QString detail, FeedbackKind kind, QString lessonId);
    // The readable reports, newest first.
    QCoro::Task<QList<FeedbackItem>> pendingItems();

private:
    QStringList queue() const;

    std::shared_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<Clock> m_clock;
};
