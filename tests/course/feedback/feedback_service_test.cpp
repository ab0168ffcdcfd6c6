#include "feedback/feedback_service.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Time stands at 2026-03-05 09:07:08.123 local time, and moves on a second each reading.
class SteppingClock : public Clock {
public:
    qint64 nowMs() const override {
        return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 8, 123)).toMSecsSinceEpoch() +
               1000 * m_readings++;
    }

private:
    mutable int m_readings = 0;
};
} // namespace

// Reports queued on this machine: what is accepted, how it is stored and read back.
class FeedbackServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<JsonFilePreferences> m_prefs;
    std::unique_ptr<FeedbackService> m_service;

    FeedbackResult submit(const QString& detail, FeedbackKind kind = FeedbackKind::typo,
                          const QString& lessonId = {}) {
        return QCoro::waitFor(m_service->submit(detail, kind, lessonId));
    }
    QStringList stored() const {
        return JsonFilePreferences(m_prefs->filePath())
            .get<QStringList>(u"wb_feedback_pending"_qs)
            .value()
            .value_or(QStringList());
    }

private slots:
    void init() {
        QFile::remove(m_dir.filePath(u"preferences.json"_qs));
        m_prefs = std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs));
        m_service = std::make_unique<FeedbackService>(m_prefs, std::make_shared<SteppingClock>());
    }

    void lengthIsCountedAfterTrimming_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("ok");
        QTest::newRow("three characters in spaces") << u" \u3000错别字\uFEFF "_qs << false;
        QTest::newRow("four characters in spaces") << u"\u3000读音不对\uFEFF\n"_qs << true;
        QTest::newRow("blank") << u"\u3000 \n"_qs << false;
    }
    void lengthIsCountedAfterTrimming() {
        QFETCH(QString, detail);
        QFETCH(bool, ok);
        const FeedbackResult result = submit(detail);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.message,
                 ok ? u"已存到本机反馈箱，感谢你的提醒"_qs : u"请写得再具体一点（至少 4 个字）"_qs);
        QCOMPARE(stored().size(), ok ? 1 : 0);
    }

    void aReportIsStoredWithItsMembersInOrder() {
        QVERIFY(submit(u"  妥帖写成了妥贴  "_qs, FeedbackKind::typo, u"dayu"_qs).ok);
        QCOMPARE(
            stored(),
            QStringList{
                uR"({"kind":"typo","detail":"妥帖写成了妥贴","lessonId":"dayu","quote":"","at":"2026-03-05T09:07:08.123"})"_qs});
        QVERIFY(submit(u"从我的页面提交"_qs, FeedbackKind::other).ok);
        const auto items = QCoro::waitFor(m_service->pendingItems());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].detail, u"从我的页面提交"_qs); // newest first
        QCOMPARE(items[0].lessonId, QString());
        QCOMPARE(items[1].lessonId, u"dayu"_qs);
    }

    void theQueueKeepsTheNewestFifty() {
        for (int i = 1; i <= 51; ++i)
            QVERIFY(submit(u"第%1条反馈"_qs.arg(i)).ok);
        const QStringList queue = stored();
        QCOMPARE(queue.size(), 50);
        QVERIFY(queue.first().contains(u"第2条反馈"_qs));
        QVERIFY(queue.last().contains(u"第51条反馈"_qs));
    }

    // A child reads the failure; the technical reason goes to the console only.
    void aReportThatCannotBeKeptSaysSoPlainly() {
        const QString path = m_prefs->filePath();
        QVERIFY(m_prefs->set(u"reader_theme"_qs, u"day"_qs));
        // A folder where the file should be makes every write fail.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Feedback save failed: .+"_qs));
        const FeedbackResult result = submit(u"妥帖写成了妥贴"_qs);
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(!result.ok);
        QCOMPARE(result.message, u"没能存到本机反馈箱，请稍后再试"_qs);
    }

    void readingBackSkipsWhatItCannotRead() {
        QVERIFY(m_prefs->set(u"wb_feedback_pending"_qs,
                             QStringList{uR"({"detail":"没有种类","at":null})"_qs, u"not json"_qs,
                                         u"[1,2]"_qs, uR"({"kind":"typo","detail":5})"_qs,
                                         uR"({"kind":"odd","detail":"奇怪的种类"})"_qs}));
        const auto items = QCoro::waitFor(m_service->pendingItems());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].kind, u"odd"_qs);
        QCOMPARE(feedbackKindLabel(items[0].kind), u"其他建议"_qs);
        QCOMPARE(items[1], (FeedbackItem{u"other"_qs, u"没有种类"_qs, {}, {}, {}}));
    }

    void dates_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("shown");
        QTest::newRow("milliseconds") << u"2026-03-05T09:07:08.123"_qs << u"2026-03-05 09:07"_qs;
        QTest::newRow("microseconds") << u"2026-03-05T09:07:08.123456"_qs << u"2026-03-05 09:07"_qs;
        QTest::newRow("no seconds") << u"2026-12-31T23:59"_qs << u"2026-12-31 23:59"_qs;
        QTest::newRow("a zone is not converted")
            << u"2026-03-05T09:07:08Z"_qs << u"2026-03-05 09:07"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("not a date") << u"yesterday"_qs << QString();
        QTest::newRow("no such day") << u"2026-02-30T10:00:00"_qs << QString();
        QTest::newRow("no time") << u"2026-03-05"_qs << QString();
    }
    void dates() {
        QFETCH(QString, at);
        QFETCH(QString, shown);
        QCOMPARE(feedbackDate(at), shown);
    }
};

QTEST_GUILESS_MAIN(FeedbackServiceTest)
#include "feedback_service_test.moc"
