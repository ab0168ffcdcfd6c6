// The signalling connection against a local WebSocket server that misbehaves on command:
// the join address, unreadable messages, a server that hangs up or never answers.

#include "await_task.h"
#include "platform/livekit/signal_channel.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace std::chrono_literals;

namespace {
QByteArray joinResponse() {
    livekit::SignalResponse response;
    response.mutable_join()->mutable_participant()->set_identity("listener");
    response.mutable_join()->set_ping_interval(5);
    response.mutable_join()->set_ping_timeout(15);
    const std::string bytes = response.SerializeAsString();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Answers each connection with the given frames, then closes it when asked to.
class ScriptedSignalServer : public QObject {
public:
    QList<QByteArray> frames;
    bool hangUp = false;
    QUrl lastRequest;

    bool listen() {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* socket = m_server.nextPendingConnection();
            lastRequest = socket->requestUrl();
            for (const QByteArray& frame : frames)
                socket->sendBinaryMessage(frame);
            if (hangUp)
                socket->close();
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return u"ws://127.0.0.1:%1"_qs.arg(m_server.serverPort()); }

private:
    QWebSocketServer m_server{u"signal"_qs, QWebSocketServer::NonSecureMode};
};
} // namespace

class SignalChannelTest : public QObject {
    Q_OBJECT

private slots:
    void theJoinAddressCarriesTheTokenAndProtocol_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("bare host") << u"wss://live.example"_qs << u"/rtc"_qs;
        QTest::newRow("trailing slash") << u"wss://live.example/"_qs << u"/rtc"_qs;
        QTest::newRow("path") << u"wss://live.example/lk/"_qs << u"/lk/rtc"_qs;
    }
    void theJoinAddressCarriesTheTokenAndProtocol() {
        QFETCH(QString, server);
        QFETCH(QString, path);
        const QString token = u"a.b+c/d=="_qs;
        const QUrl address = SignalChannel::joinAddress(server, token);
        QCOMPARE(address.path(), path);
        const QUrlQuery query(address);
        QCOMPARE(query.queryItemValue(u"access_token"_qs, QUrl::FullyDecoded), token);
        QCOMPARE(query.queryItemValue(u"auto_subscribe"_qs), u"1"_qs);
        QVERIFY(!query.queryItemValue(u"protocol"_qs).isEmpty());
    }

    void joinsPastAnUnreadableMessage() {
        ScriptedSignalServer server;
        server.frames = {QByteArray("\xff\xff\xff not protobuf"), joinResponse()};
        QVERIFY(server.listen());
        SignalChannel channel;
        const auto joined = awaitTask(channel.open(server.url(), u"tok"_qs, 5s));
        QVERIFY2(joined, qPrintable(joined.error()));
        QCOMPARE(joined.value().participant().identity(), std::string("listener"));
        QVERIFY(channel.isOpen());
        QCOMPARE(QUrlQuery(server.lastRequest).queryItemValue(u"access_token"_qs), u"tok"_qs);
    }

    void failsWhenTheServerHangsUpOrStaysSilent_data() {
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("hangs up") << true;
        QTest::newRow("silent") << false;
    }
    void failsWhenTheServerHangsUpOrStaysSilent() {
        QFETCH(bool, hangUp);
        ScriptedSignalServer server;
        server.hangUp = hangUp;
        QVERIFY(server.listen());
        SignalChannel channel;
        const QString token = u"secret-token-value"_qs;
        const auto joined = awaitTask(channel.open(server.url(), token, 500ms));
        QVERIFY(!joined);
        QVERIFY(!joined.error().isEmpty());
        QVERIFY(!joined.error().contains(token));
        QVERIFY(!channel.isOpen());
    }

    void refusesAnAddressThatIsNoWebSocket() {
        SignalChannel channel;
        const auto joined = awaitTask(channel.open(u"https://live.example"_qs, u"t"_qs, 1s));
        QVERIFY(!joined);
        QCOMPARE(joined.error(), u"讲席地址无法使用"_qs);
    }

    void textsLeaveTheTokenOut() {
        ScriptedSignalServer server;
        server.frames = {joinResponse()};
        QVERIFY(server.listen());
        SignalChannel channel;
        const QString token = u"se+cr/et="_qs;
        QVERIFY(awaitTask(channel.open(server.url(), token, 5s)));
        const QString url = SignalChannel::joinAddress(server.url(), token).toString();
        QVERIFY(url.contains(u"se%2Bcr%2Fet%3D"_qs));
        QVERIFY(!channel.withoutToken(u"failed: "_qs + url).contains(u"se"_qs));
        QVERIFY(!channel.withoutToken(token).contains(u"se"_qs));
    }

    // A message larger than any the protocol needs ends the connection unread.
    void anOversizedMessageEndsTheConnection() {
        livekit::SignalResponse offer;
        offer.mutable_offer()->set_sdp(std::string(2 << 20, 'v'));
        const std::string bytes = offer.SerializeAsString();
        ScriptedSignalServer server;
        server.frames = {joinResponse(), QByteArray(bytes.data(), qsizetype(bytes.size()))};
        QVERIFY(server.listen());
        SignalChannel channel;
        QSignalSpy closed(&channel, &SignalChannel::closed);
        QVERIFY(awaitTask(channel.open(server.url(), u"tok"_qs, 5s)));
        int handled = 0;
        channel.setMessageHandler([&](const livekit::SignalResponse&) { ++handled; });
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
        QCOMPARE(handled, 0);
        QVERIFY(!channel.isOpen());
    }
};

QTEST_GUILESS_MAIN(SignalChannelTest)
#include "signal_channel_test.moc"
