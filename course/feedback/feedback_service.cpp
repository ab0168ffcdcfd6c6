#include "feedback/feedback_service.h"

#include "base/ecma_regex.h"
#include "platform/platform.h"

#include <QDate>
#include <QDebug>
#include <QTime>

#include <array>

namespace {
const QString queueKey = u"wb_feedback_pending"_qs;

std::unique_ptr<FeedbackService>& instanceSlot() {
    static std::unique_ptr<FeedbackService> slot;
    return slot;
}
} // namespace

namespace {
// Each kind's stored name, label and hint, in the order of FeedbackKind.
struct KindText {
    QString name, label, hint;
};
const std::array<KindText, 4>& kindTexts() {
    static const std::array<KindText, 4> texts{{
        {u"typo"_qs, u"错别字"_qs, u"比如：「妥帖」写成了「妥贴」"_qs},
        {u"pronunciation"_qs, u"读音读错"_qs, u"比如：配音把「桔梗」读成了「结梗」"_qs},
        {u"content"_qs, u"内容有误"_qs, u"比如：这课的引用出处不对"_qs},
        {u"other"_qs, u"其他建议"_qs, u"写下你的建议…"_qs},
    }};
    return texts;
}
} // namespace

QString feedbackKindName(FeedbackKind kind) {
    return kindTexts()[std::size_t(kind)].name;
}

QString feedbackKindLabel(const QString& storedName) {
    for (const KindText& text : kindTexts()) {
        if (text.name == storedName)
            return text.label;
    }
    return kindTexts().back().label; // any other value is "other"
}

QString feedbackHint(FeedbackKind kind) {
    return kindTexts()[std::size_t(kind)].hint;
}

Json FeedbackItem::toJson() const {
    Json json = Json::object();
    json["kind"] = toStd(kind);
    json["detail"] = toStd(detail);
    json["lessonId"] = toStd(lessonId);
    json["quote"] = toStd(quote);
    json["at"] = toStd(at);
    return json;
}

std::optional<FeedbackItem> FeedbackItem::fromText(const QString& text) {
    const Result<Json> parsed = parseJson(text);
    if (!parsed || !parsed.value().is_object())
        return std::nullopt;
    const Json& object = parsed.value();
    FeedbackItem item;
    for (auto [key, field] : {std::pair{"kind", &item.kind},
                              {"detail", &item.detail},
                              {"lessonId", &item.lessonId},
                              {"quote", &item.quote},
                              {"at", &item.at}}) {
        const Json& value = member(object, key);
        if (!value.is_null() && !value.is_string())
            return std::nullopt;
        *field = jsonText(value);
    }
    if (item.kind.isEmpty() && member(object, "kind").is_null())
        item.kind = u"other"_qs;
    return item;
}

QString feedbackDate(const QString& at) {
    // Date, time to the minute, then optional seconds, fraction of any length and zone.
    static const QRegularExpression stamp = ecma::regex(
        uR"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?$)"_qs);
    const auto match = stamp.match(at);
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).isEmpty() ? 0 : match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return u"%1-%2-%3 %4:%5"_qs.arg(date.year())
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}

FeedbackService::FeedbackService(std::shared_ptr<PreferencesStore> prefs,
                                 std::shared_ptr<Clock> clock)
    : m_prefs(std::move(prefs))
    , m_clock(std::move(clock)) {}

FeedbackService& FeedbackService::instance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<FeedbackService>(Platform::preferences(), Platform::clock());
    return *slot;
}

void FeedbackService::setInstance(std::unique_ptr<FeedbackService> service) {
    instanceSlot() = std::move(service);
}

QStringList FeedbackService::queue() const {
    const auto stored = m_prefs->get<QStringList>(queueKey);
    return stored && stored.value() ? *stored.value() : QStringList();
}

QCoro::Task<FeedbackResult> FeedbackService::submit(QString detail, FeedbackKind kind,
                                                    QString lessonId) {
    const QString trimmed = trimText(detail);
    if (trimmed.size() < minimumLength)
        co_return FeedbackResult{false, u"请写得再具体一点（至少 4 个字）"_qs};
    const FeedbackItem item{feedbackKindName(kind), trimmed, lessonId, QString(),
                            m_clock->localNow().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs)};
    QStringList pending = queue();
    pending.append(dumpJson(item.toJson()));
    while (pending.size() > queueLimit)
        pending.removeFirst();
    // A report that could not be kept must not be thanked for as stored.
    if (const auto written = m_prefs->set(queueKey, pending); !written) {
        qWarning().noquote() << u"Feedback save failed: "_qs + written.error();
        co_return FeedbackResult{false, u"没能存到本机反馈箱，请稍后再试"_qs};
    }
    co_return FeedbackResult{true, u"已存到本机反馈箱，感谢你的提醒"_qs};
}

QCoro::Task<QList<FeedbackItem>> FeedbackService::pendingItems() {
    QList<FeedbackItem> items;
    const QStringList stored = queue();
    for (auto text = stored.crbegin(); text != stored.crend(); ++text) {
        if (auto item = FeedbackItem::fromText(*text))
            items.append(std::move(*item));
    }
    co_return items;
}
