// The schedule service against the local HTTPS server: fetching with its offline fallback,
// the cache, remembered marks, opening links, and the room credential.
// URLs in raw strings escape their slashes for moc (see jiangxi_info_test.cpp).

#include "await_task.h"
#include "https_test_server.h"
#include "live/jiangxi_service.h"
#include "manual_clock.h"
#include "recording_url_launcher.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(HttpsFault)

namespace {
const QDateTime now(QDate(2025, 3, 7), QTime(20, 0));

const QByteArray schedule = R"({"sessions":[
    {"class_id":"u1","title":"晚课","scheduled_at":"2025-03-08T19:00"},
    {"class_id":"u2","title":"","scheduled_at":"2025-03-08T08:00"},
    {"class_id":"","title":"无号","scheduled_at":"2025-03-08T08:00"},
    {"id":7,"title":"早课","scheduled_at":"2025-03-08T09:00"}]})";

QStringList ids(const QList<JiangxiInfo>& lectures) {
    QStringList result;
    for (const JiangxiInfo& lecture : lectures)
        result.append(lecture.id);
    return result;
}
} // namespace

class JiangxiServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<HttpsTestServer> m_server;
    std::shared_ptr<JsonFilePreferences> m_prefs;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingUrlLauncher> m_launcher;
    std::unique_ptr<JiangxiService> m_service;

    // What another run would read from the same file.
    template <typename T> std::optional<T> stored(const QString& key) const {
        return JsonFilePreferences(m_prefs->filePath()).get<T>(key).value();
    }
    JiangxiInfo lectureWithEndpoint(const char* extra = "") const {
        const QString json = uR"({"class_id":"c1","title":"t","is_host":true,)"
                             uR"("token_endpoint":"%1"%2})"_qs.arg(
                                 m_server->url(u"/token"_qs).toString(), QString::fromUtf8(extra));
        return JiangxiInfo::fromJson(parseJson(json).value()).value();
    }

private slots:
    void initTestCase() { TestCertificateAuthority::shared().trustInThisProcess(); }

    void init() {
        m_server = std::make_unique<HttpsTestServer>();
        QVERIFY(m_server->start());
        QFile::remove(m_dir.filePath(u"preferences.json"_qs));
        m_prefs = std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs));
        m_clock = std::make_shared<ManualClock>(now);
        m_launcher = std::make_shared<RecordingUrlLauncher>();
        m_service = std::make_unique<JiangxiService>(
            std::make_shared<NetworkHttpClient>(), m_prefs, m_clock, m_launcher,
            m_server->url(u"/live/classes.json"_qs), JiangxiService::Limits{400ms, 400ms});
    }

    void aFetchFiltersSortsAndKeepsACopy() {
        m_server->serveBytes(u"/live/classes.json"_qs, schedule, "application/json");
        const JiangxiFetchResult result = awaitTask(m_service->fetch());
        QCOMPARE(result.notice.value_or(u"<none>"_qs), u"<none>"_qs);
        QCOMPARE(ids(result.lectures), (QStringList{u"7"_qs, u"u1"_qs}));
        QCOMPARE(m_server->requests().constLast().headers.value("accept"),
                 QByteArray("application/json"));
        QCOMPARE(stored<qint64>(u"quorin_jiangxi_fetched_v1"_qs), now.toMSecsSinceEpoch());
        QVERIFY(stored<QString>(u"quorin_jiangxi_v1"_qs)->startsWith(uR"([{"class_id":"7",)"_qs));
        QCOMPARE(ids(m_service->readCache()), (QStringList{u"7"_qs, u"u1"_qs}));
    }

    void aFailedFetchShowsTheCopyWithANotice_data() {
        QTest::addColumn<HttpsFault>("fault");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const QByteArray good = R"([{"id":"n","title":"新"}])";
        QTest::newRow("status 503") << HttpsFault{503} << good << u"讲席表暂不可用（503）"_qs;
        QTest::newRow("too slow") << HttpsFault{.stallBeforeHeadersMs = 1500} << good
                                  << u"网络未连通"_qs;
        QTest::newRow("cut short") << HttpsFault{.cutAtByte = 5} << good << u"网络未连通"_qs;
        QTest::newRow("not JSON") << HttpsFault{} << QByteArray("[{") << u"网络未连通"_qs;
        QTest::newRow("sessions not an array")
            << HttpsFault{} << QByteArray(R"({"sessions":"x"})") << u"网络未连通"_qs;
        QTest::newRow("larger than a schedule may be")
            << HttpsFault{}
            << QByteArray(R"([{"id":"n","title":"新","summary":")") + QByteArray(5 << 20, 'x') +
                   QByteArray(R"("}])")
            << u"网络未连通"_qs;
        QTest::newRow("one unreadable record")
            << HttpsFault{} << QByteArray(R"([{"id":"n","title":"新","watch_url":[]}])")
            << u"网络未连通"_qs;
    }
    void aFailedFetchShowsTheCopyWithANotice() {
        QFETCH(HttpsFault, fault);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        m_server->serveBytes(u"/live/classes.json"_qs, body, "application/json");
        m_server->setFault(u"/live/classes.json"_qs, fault);

        const JiangxiFetchResult none = awaitTask(m_service->fetch());
        QCOMPARE(none.notice.value_or(QString()), reason + u"，且本机尚无讲席表"_qs);
        QVERIFY(none.lectures.isEmpty());

        const auto old = JiangxiInfo::fromJson(parseJson(uR"({"id":"o","title":"旧"})"_qs).value());
        m_service->saveCache({old.value()});
        const JiangxiFetchResult cached = awaitTask(m_service->fetch());
        QCOMPARE(cached.notice.value_or(QString()), reason + u"，以下为上次的讲席表"_qs);
        QCOMPARE(ids(cached.lectures), QStringList{u"o"_qs});
        QCOMPARE(ids(m_service->readCache()), QStringList{u"o"_qs});
    }

    void anUnusableCacheReadsAsEmpty_data() {
        QTest::addColumn<QString>("cache");
        QTest::newRow("not JSON") << u"[{"_qs;
        QTest::newRow("an object") << uR"({"class_id":"a"})"_qs;
        QTest::newRow("an unreadable record") << uR"([{"title":"a","recording_url":1}])"_qs;
        QTest::newRow("empty") << QString();
    }
    void anUnusableCacheReadsAsEmpty() {
        QFETCH(QString, cache);
        QVERIFY(m_prefs->set(u"quorin_jiangxi_v1"_qs, cache));
        QVERIFY(m_service->readCache().isEmpty());
        QVERIFY(m_prefs->set(u"quorin_jiangxi_v1"_qs, qint64(3)));
        QVERIFY(m_service->readCache().isEmpty());
    }

    void rememberAddsOnceAndKeepsOrder() {
        QVERIFY(m_prefs->set(u"quorin_jiangxi_remembered_v1"_qs, QStringList{u"b"_qs}));
        QVERIFY(!m_service->isRemembered(u"a"_qs));
        QVERIFY(m_service->remember(u"a"_qs));
        QVERIFY(!m_service->remember(u"a"_qs));
        QVERIFY(m_service->isRemembered(u"a"_qs));
        QCOMPARE(stored<QStringList>(u"quorin_jiangxi_remembered_v1"_qs),
                 (QStringList{u"b"_qs, u"a"_qs}));

        QVERIFY(m_prefs->set(u"quorin_jiangxi_remembered_v1"_qs, u"a"_qs));
        QVERIFY(!m_service->isRemembered(u"a"_qs));
        QVERIFY(!m_service->remember(u"c"_qs));
    }

    void openMediaHandsOnlyHttpsToTheBrowser_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launcherAnswer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://a.example/r?t=1"_qs << true << true;
        QTest::newRow("HTTPS in capitals") << u"HTTPS://a.example/r"_qs << true << true;
        QTest::newRow("launcher refuses") << u"https://a.example/r"_qs << false << false;
        QTest::newRow("http") << u"http://a.example/r"_qs << true << false;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << true << false;
        QTest::newRow("no scheme") << u"a.example/r"_qs << true << false;
        QTest::newRow("empty") << QString() << true << false;
    }
    void openMediaHandsOnlyHttpsToTheBrowser() {
        QFETCH(QString, url);
        QFETCH(bool, launcherAnswer);
        QFETCH(bool, opened);
        m_launcher->answer = launcherAnswer;
        QCOMPARE(m_service->openMedia(url), opened);
        QCOMPARE(m_launcher->opened.size(), (opened || !launcherAnswer) ? 1 : 0);
    }

    void credentialAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("extra"); // more members of the lecture
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("wsUrl");
        const QString incomplete = u"入席凭证不完整，请告知先生检查讲席设置"_qs;
        QTest::newRow("token and wsUrl")
            << 200 << QByteArray(R"({"token":"T","wsUrl":"wss:\/\/r.example","ws_url":"x"})")
            << QByteArray() << 200 << QString() << u"wss://r.example"_qs;
        QTest::newRow("ws_url alone")
            << 200 << QByteArray(R"({"token":"T","ws_url":"wss:\/\/s.example"})") << QByteArray()
            << 200 << QString() << u"wss://s.example"_qs;
        QTest::newRow("https ws_url, lecture has wss")
            << 200 << QByteArray(R"({"token":"T","ws_url":"https:\/\/s.example"})")
            << QByteArray(R"(,"livekit_url":"wss:\/\/l.example")") << -1 << incomplete << QString();
        QTest::newRow("neither, lecture has wss")
            << 200 << QByteArray(R"({"token":"T"})")
            << QByteArray(R"(,"livekit_url":"wss:\/\/l.example")") << 200 << QString()
            << u"wss://l.example"_qs;
        QTest::newRow("neither, lecture has WSS")
            << 200 << QByteArray(R"({"token":"T"})")
            << QByteArray(R"(,"livekit_url":"WSS:\/\/l.example")") << -1 << incomplete << QString();
        QTest::newRow("empty token")
            << 200 << QByteArray(R"({"token":"","wsUrl":"wss:\/\/r.example"})") << QByteArray()
            << -1 << incomplete << QString();
        QTest::newRow("number token")
            << 200 << QByteArray(R"({"token":5,"wsUrl":"wss:\/\/r.example"})") << QByteArray()
            << 200 << QString() << u"wss://r.example"_qs;
        QTest::newRow("dissolved")
            << 410 << QByteArray() << QByteArray() << 410 << u"这场讲席已散"_qs << QString();
        QTest::newRow("refused") << 500 << QByteArray() << QByteArray() << 500
                                 << u"入席凭证未获准（500）"_qs << QString();
        QTest::newRow("array body")
            << 200 << QByteArray("[]") << QByteArray() << -1
            << u"连不上讲席：The answer is not a JSON object"_qs << QString();
    }
    void credentialAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, extra);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, wsUrl);
        m_server->serveHandler(u"/token"_qs, [&](const RecordedRequest&) {
            return HttpsResponse{status, {{"Content-Type", "application/json"}}, body};
        });
        const LiveCredentialResult result =
            awaitTask(m_service->requestCredential(lectureWithEndpoint(extra.constData())));
        QCOMPARE(result.code, code);
        QCOMPARE(result.message, message);
        QCOMPARE(result.credential.has_value(), code == 200);
        if (result.credential) {
            QCOMPARE(result.credential->wsUrl, wsUrl);
            QVERIFY(!result.credential->token.isEmpty());
        }
    }

    void theRequestCarriesTheKeptInstallationId() {
        m_server->serveBytes(u"/token"_qs, R"({"token":"T","wsUrl":"wss:\/\/r"})");
        QVERIFY(awaitTask(m_service->requestCredential(lectureWithEndpoint())).credential);
        QVERIFY(awaitTask(m_service->requestCredential(lectureWithEndpoint())).credential);
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
        const QRegularExpression form(
            uR"re(^\{"class_id":"c1","uid":"([0-9a-z]+(-[0-9a-z]{5}){3})",)re"
            uR"re("tier":"listener","host":true\}$)re"_qs);
        const auto first = form.match(QString::fromUtf8(requests[0].body));
        QVERIFY2(first.hasMatch(), requests[0].body.constData());
        QCOMPARE(requests[1].body, requests[0].body);
        // The stamp is the clock's time in base 36.
        QCOMPARE(first.captured(1).section(u'-', 0, 0).toLongLong(nullptr, 36),
                 now.toMSecsSinceEpoch());
        // Another run of the application keeps the same identifier.
        JiangxiService later(std::make_shared<NetworkHttpClient>(),
                             std::make_shared<JsonFilePreferences>(m_prefs->filePath()), m_clock,
                             m_launcher, {}, {});
        QCOMPARE(later.installationId().value(), first.captured(1));
    }

    void noEndpointSendsNothing() {
        const auto lecture = JiangxiInfo::fromJson(parseJson(uR"({"class_id":"c"})"_qs).value());
        const LiveCredentialResult result =
            awaitTask(m_service->requestCredential(lecture.value()));
        QCOMPARE(result.code, 0);
        QCOMPARE(result.message, u"这场讲席未设互动席位"_qs);
        QVERIFY(m_server->requests().isEmpty());
    }

    // The schedule's address must be HTTPS like every other address the service asks.
    void aPlainHttpScheduleAddressIsNeverAsked() {
        QUrl plain = m_server->url(u"/live/classes.json"_qs);
        plain.setScheme(u"http"_qs);
        m_service = std::make_unique<JiangxiService>(std::make_shared<NetworkHttpClient>(), m_prefs,
                                                     m_clock, m_launcher, plain,
                                                     JiangxiService::Limits{400ms, 400ms});
        const JiangxiFetchResult result = awaitTask(m_service->fetch());
        QCOMPARE(result.notice.value_or(QString()), u"网络未连通，且本机尚无讲席表"_qs);
        QVERIFY(m_server->requests().isEmpty());
    }

    void anOversizedCredentialAnswerFails() {
        m_server->serveBytes(u"/token"_qs, R"({"token":")" + QByteArray(200'000, 't') +
                                               R"(","wsUrl":"wss:\/\/r"})");
        const LiveCredentialResult result =
            awaitTask(m_service->requestCredential(lectureWithEndpoint()));
        QCOMPARE(result.code, -1);
        QVERIFY2(result.message.startsWith(u"连不上讲席："_qs), qPrintable(result.message));
    }

    void aSlowOrBrokenCredentialExchangeFails_data() {
        QTest::addColumn<HttpsFault>("fault");
        QTest::newRow("too slow") << HttpsFault{.stallBeforeHeadersMs = 1500};
        QTest::newRow("cut short") << HttpsFault{.cutAtByte = 3};
    }
    void aSlowOrBrokenCredentialExchangeFails() {
        QFETCH(HttpsFault, fault);
        m_server->serveBytes(u"/token"_qs, R"({"token":"T","wsUrl":"wss:\/\/r"})");
        m_server->setFault(u"/token"_qs, fault);
        const LiveCredentialResult result =
            awaitTask(m_service->requestCredential(lectureWithEndpoint()));
        QCOMPARE(result.code, -1);
        QVERIFY2(result.message.startsWith(u"连不上讲席："_qs), qPrintable(result.message));
        QVERIFY(result.message.size() > 6);
    }
};

QTEST_MAIN(JiangxiServiceTest)
#include "jiangxi_service_test.moc"
