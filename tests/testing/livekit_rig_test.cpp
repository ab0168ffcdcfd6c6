// The LiveKit rig against itself: real SDK peers meet in the rig's server, before any client
// of ours is tested there.
#include "await_task.h"
#include "livekit_rig.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// "stats audio-frames=… audio-frequency=440 …" → "440".
QString statsField(const QString& line, const QString& name) {
    for (const QString& field : line.split(u' ')) {
        if (field.startsWith(name + u'='))
            return field.section(u'=', 1);
    }
    return {};
}

bool closeToColour(const QString& rgb, QColor expected) {
    const QStringList parts = rgb.split(u',');
    if (parts.size() != 3)
        return false;
    const int wanted[] = {expected.red(), expected.green(), expected.blue()};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(parts[i].toInt() - wanted[i]) > 40)
            return false;
    }
    return true;
}

void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Asks for stats until they satisfy the check, for a while; gives the last answer.
template <typename Check>
Result<QString> statsOnceTrue(SdkPeer& peer, Check check, int timeoutMs = 15000) {
    QDeadlineTimer deadline(timeoutMs);
    Result<QString> stats;
    do {
        stats = peer.stats();
        if (!stats || check(stats.value()))
            return stats;
        runEventLoop(300);
    } while (!deadline.hasExpired());
    return stats;
}

} // namespace

class LiveKitRigTest : public QObject {
    Q_OBJECT

    std::shared_ptr<LiveKitRig> m_rig;
    int m_rooms = 0;

    QString newRoom() { return QStringLiteral("room-%1").arg(++m_rooms); }

    std::unique_ptr<SdkPeer> joined(const QString& identity, const QString& room,
                                    SdkPeer::Options options) {
        auto peer = SdkPeer::start(m_rig->url(), m_rig->token(identity, room, true), options);
        if (!peer) {
            qWarning("%s\nserver:\n%s", qPrintable(peer.error()), qPrintable(m_rig->serverLog()));
            return nullptr;
        }
        return std::move(peer).value();
    }

private slots:
    void initTestCase() { m_rig = LiveKitRig::shared(); }

    void aSubscriberHearsTheToneAndSeesTheColour() {
        const QString room = newRoom();
        SdkPeer::Options publishing;
        publishing.publishAudio = publishing.publishVideo = true;
        publishing.colour = Qt::blue;
        auto teacher = joined(QStringLiteral("teacher"), room, publishing);
        QVERIFY(teacher);
        SdkPeer::Options watching;
        watching.subscribe = true;
        auto pupil = joined(QStringLiteral("pupil"), room, watching);
        QVERIFY(pupil);

        QVERIFY(teacher->waitForLine(QStringLiteral("participant-joined pupil")));
        for (const char* line : {"participant-joined teacher", "subscribed audio teacher",
                                 "subscribed video teacher"}) {
            const auto seen = pupil->waitForLine(QString::fromLatin1(line));
            QVERIFY2(seen, qPrintable(seen.error()));
        }

        const auto stats = statsOnceTrue(*pupil, [](const QString& line) {
            return std::abs(statsField(line, QStringLiteral("audio-frequency")).toInt() - 440) <=
                       20 &&
                   closeToColour(statsField(line, QStringLiteral("video-rgb")), Qt::blue);
        });
        QVERIFY2(stats, qPrintable(stats.error()));
        const QString line = stats.value();
        QVERIFY2(std::abs(statsField(line, QStringLiteral("audio-frequency")).toInt() - 440) <= 20,
                 qPrintable(line));
        QVERIFY2(closeToColour(statsField(line, QStringLiteral("video-rgb")), Qt::blue),
                 qPrintable(line));
        QCOMPARE(statsField(line, QStringLiteral("video-size")), QStringLiteral("320x240"));

        teacher->send(QStringLiteral("mute-camera"));
        const auto muted = pupil->waitForLine(QStringLiteral("muted video teacher"));
        QVERIFY2(muted, qPrintable(muted.error()));
        teacher->send(QStringLiteral("mute-microphone"));
        const auto silent = statsOnceTrue(*pupil, [](const QString& line) {
            return statsField(line, QStringLiteral("audio-frequency")).toInt() < 50;
        });
        QVERIFY2(silent &&
                     statsField(silent.value(), QStringLiteral("audio-frequency")).toInt() < 50,
                 qPrintable(silent ? silent.value() : silent.error()));

        teacher->send(QStringLiteral("leave"));
        const auto left = pupil->waitForLine(QStringLiteral("participant-left teacher"));
        QVERIFY2(left, qPrintable(left.error()));
    }

    void aTokenSignedWithAnotherSecretIsRefused() {
        const auto peer = SdkPeer::start(
            m_rig->url(), m_rig->tokenSignedWithOtherSecret(QStringLiteral("intruder"), newRoom()),
            {});
        QVERIFY(!peer);
        QVERIFY2(peer.error().contains(QStringLiteral("error connect")), qPrintable(peer.error()));
    }

    void deletingTheRoomDisconnectsEveryone() {
        const QString room = newRoom();
        auto first = joined(QStringLiteral("first"), room, {});
        QVERIFY(first);
        auto second = joined(QStringLiteral("second"), room, {});
        QVERIFY(second);
        QVERIFY(first->waitForLine(QStringLiteral("participant-joined second")));

        const Result<void> deleted = awaitTask(m_rig->deleteRoom(room));
        QVERIFY2(deleted, qPrintable(deleted.error()));
        for (SdkPeer* peer : {first.get(), second.get()}) {
            const auto gone = peer->waitForLine(QStringLiteral("disconnected"));
            QVERIFY2(gone, qPrintable(gone.error()));
        }
    }

    void deletingARoomThatIsNotThereFails() {
        const Result<void> deleted = awaitTask(m_rig->deleteRoom(QStringLiteral("never-made")));
        QVERIFY(!deleted);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    LiveKitRigTest test;
    return runLiveKitTests(test, argc, argv);
}
#include "livekit_rig_test.moc"
