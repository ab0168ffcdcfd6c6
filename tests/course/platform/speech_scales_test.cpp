#include "platform/speech_scales.h"

#include <QTest>

class SpeechScalesTest : public QObject {
    Q_OBJECT

private slots:
    void rate_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("speechd");
        QTest::addColumn<int>("sapi");

        QTest::newRow("slowest") << 0.0 << -100 << -10;
        QTest::newRow("slowest offered") << 0.28 << -44 << -4;
        QTest::newRow("reading pace") << 0.38 << -24 << -2;
        QTest::newRow("normal") << 0.5 << 0 << 0;
        QTest::newRow("fastest offered") << 0.72 << 44 << 4;
        QTest::newRow("fastest") << 1.0 << 100 << 10;
        QTest::newRow("beyond is clamped") << 1.7 << 100 << 10;
    }

    void rate() {
        QFETCH(double, rate);
        QFETCH(int, speechd);
        QFETCH(int, sapi);
        QCOMPARE(speech_scales::speechdRate(rate), speechd);
        QCOMPARE(speech_scales::sapiRate(rate), long(sapi));
    }

    void pitch_data() {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("speechd");
        QTest::addColumn<int>("sapi");

        QTest::newRow("male") << 0.85 << -33 << -3;
        QTest::newRow("normal") << 1.0 << 0 << 0;
        QTest::newRow("female") << 1.1 << 19 << 2;
        QTest::newRow("an octave up is clamped") << 2.0 << 100 << 10;
        QTest::newRow("zero is the lowest") << 0.0 << -100 << -10;
    }

    void pitch() {
        QFETCH(double, pitch);
        QFETCH(int, speechd);
        QFETCH(int, sapi);
        QCOMPARE(speech_scales::speechdPitch(pitch), speechd);
        QCOMPARE(speech_scales::sapiPitch(pitch), long(sapi));
    }

    void volume_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("speechd");
        QTest::addColumn<int>("sapi");

        QTest::newRow("silent") << 0.0 << -100 << 0;
        QTest::newRow("half") << 0.5 << 0 << 50;
        QTest::newRow("full is the server's default") << 1.0 << 100 << 100;
        QTest::newRow("beyond is clamped") << 1.5 << 100 << 100;
    }

    void volume() {
        QFETCH(double, volume);
        QFETCH(int, speechd);
        QFETCH(int, sapi);
        QCOMPARE(speech_scales::speechdVolume(volume), speechd);
        QCOMPARE(int(speech_scales::sapiVolume(volume)), sapi);
    }
};

QTEST_GUILESS_MAIN(SpeechScalesTest)
#include "speech_scales_test.moc"
