#include "speech_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// `count` sentences of 50 units each, one per line, so each is one chunk.
QString lines(int count) {
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QString(49, QChar(u'一' + i)) + u"。"_qs;
    return result.join(u'\n');
}
const QString hundred = QString(99, u'字') + u"。"_qs;

QCoro::Task<> noteEnd(QCoro::Task<std::optional<QString>> task, bool& ended) {
    co_await std::move(task);
    ended = true;
}
} // namespace

// The reading loop: chunk after chunk, pause and resume at the last word, failures, stop.
class TtsReadingTest : public QObject {
    Q_OBJECT

private slots:
    void aReadingGoesChunkByChunkToIdle() {
        SpeechFixture f;
        QSignalSpy statuses(f.service.get(), &TtsService::statusChanged);
        auto reading = f.service->start(u"dayu"_qs, lines(3), {});
        for (int finished = 0; finished < 3; ++finished) {
            QTRY_COMPARE(f.engine->spoken.size(), finished + 1);
            QCOMPARE(f.service->status(), (TtsStatus{u"dayu"_qs, finished, 3, false, {}}));
            f.engine->complete();
        }
        QCOMPARE(QCoro::waitFor(std::move(reading)), std::nullopt);
        QCOMPARE(f.service->status(), TtsStatus::idle());
        QCOMPARE(f.engine->spoken, lines(3).split(u'\n'));
        QCOMPARE(statuses.size(), 5); // 0/3, 1/3, 2/3, 3/3, idle
    }

    void resumeStartsAtTheLastReportedWord() {
        SpeechFixture f;
        auto reading = f.service->start(u"dayu"_qs, hundred, {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        f.engine->reportProgress(20);
        QCoro::waitFor(f.service->pause());
        QCOMPARE(f.service->status(), (TtsStatus{u"dayu"_qs, 0, 1, true, {}}));
        QCOMPARE(f.engine->count(u"pause"_qs), 1);

        auto resumed = f.service->resume();
        QTRY_COMPARE(f.engine->spoken.size(), 2);
        QCOMPARE(f.engine->spoken.last(), hundred.mid(20));
        // Offsets of the resumed speech count from where it began.
        f.engine->reportProgress(5);
        QCoro::waitFor(f.service->pause());
        auto again = f.service->resume();
        QTRY_COMPARE(f.engine->spoken.size(), 3);
        QCOMPARE(f.engine->spoken.last(), hundred.mid(25));

        // No progress before this pause: the chunk is spoken again from where that began.
        QCoro::waitFor(f.service->pause());
        auto third = f.service->resume();
        QTRY_COMPARE(f.engine->spoken.size(), 4);
        QCOMPARE(f.engine->spoken.last(), hundred.mid(25));
        f.engine->complete();
        QCoro::waitFor(std::move(third));
        QCOMPARE(f.service->status(), TtsStatus::idle());
    }

    void pauseBeforeAnyProgressResumesFromTheStart() {
        SpeechFixture f;
        auto reading = f.service->start(u"dayu"_qs, hundred, {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        QCoro::waitFor(f.service->pause());
        auto resumed = f.service->resume();
        QTRY_COMPARE(f.engine->spoken.size(), 2);
        QCOMPARE(f.engine->spoken.last(), hundred);
        QCoro::waitFor(f.service->stop());
    }

    void theSecondFailureBreaksTheReadingOff() {
        SpeechFixture f;
        f.engine->speakErrors = QStringList{u"synth crashed"_qs, {}, u"audio lost"_qs};
        auto reading = f.service->start(u"dayu"_qs, lines(4), {});
        // The first chunk fails and is skipped; the second completes.
        QTRY_COMPARE(f.engine->spoken.size(), 2);
        f.engine->complete();
        QTRY_COMPARE(f.engine->spoken.size(), 3);
        QCOMPARE(QCoro::waitFor(std::move(reading)), std::nullopt);
        QCOMPARE(
            f.service->status(),
            TtsStatus::withMessage(
                u"朗读中断了：语音引擎报错「audio lost」。请到「设置 → 文字转语音输出」确认默认引擎可用，再点「刷新语音」重试。"_qs));
        QCOMPARE(f.engine->spoken.size(), 3);
        QTRY_COMPARE(f.engine->count(u"stop"_qs), 1);
        // The preparation stays valid after a break-off.
        auto next = f.service->start(u"dayu"_qs, lines(1), {});
        QTRY_COMPARE(f.engine->spoken.size(), 4);
        QCOMPARE(f.engine->count(u"setSpeakReturnsAtOnce"_qs), 1);
        QCoro::waitFor(f.service->stop());
    }

    void silentOrRefusingEnginesCountAsFailures_data() {
        QTest::addColumn<QString>("hanging");
        QTest::addColumn<QString>("error");
        QTest::newRow("no end reported")
            << QString() << u"引擎开始朗读后一直无完成回调（可能根本没出声）"_qs;
        QTest::newRow("speak request unanswered")
            << u"speak"_qs << u"speak 调用失败/超时：no answer within 50 ms"_qs;
    }
    void silentOrRefusingEnginesCountAsFailures() {
        QFETCH(QString, hanging);
        QFETCH(QString, error);
        SpeechFixture f;
        QCoro::waitFor(f.service->prepare());
        f.engine->hanging << hanging;
        QCOMPARE(QCoro::waitFor(f.service->start(u"dayu"_qs, lines(3), {})), std::nullopt);
        QCOMPARE(f.service->lastError(), error);
        QVERIFY(f.service->status().message->contains(error));
    }

    void stopIfStopsOnlyItsOwnersReading() {
        SpeechFixture f;
        auto reading = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        QCoro::waitFor(f.service->stopIf(u"fuhao"_qs));
        QCOMPARE(f.service->status().owner, u"dayu"_qs);
        QCoro::waitFor(f.service->stopIf(u"dayu"_qs));
        QCOMPARE(f.service->status(), TtsStatus::idle());
        QCoro::waitFor(std::move(reading));
        QCOMPARE(f.engine->spoken.size(), 1);
    }

    // The engine's voice list is held back, so the reading waits in its preparation.
    void whatComesDuringThePreparationWins_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("reads");
        QTest::newRow("stop") << u"stop"_qs << false;
        QTest::newRow("stopIf of its owner") << u"stopIf dayu"_qs << false;
        QTest::newRow("stopIf of another") << u"stopIf fuhao"_qs << true;
        QTest::newRow("reinit") << u"reinit"_qs << false;
    }
    void whatComesDuringThePreparationWins() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, reads);
        SpeechFixture f;
        f.rebuild({5s, 5s, 50ms, 300ms});
        f.engine->held << u"voices"_qs;
        auto reading = f.service->start(u"dayu"_qs, lines(1), {});
        QTRY_COMPARE(f.engine->count(u"voices"_qs), 1);
        if (meanwhile == u"stop"_qs)
            QCoro::waitFor(f.service->stop());
        else if (meanwhile == u"reinit"_qs)
            QCoro::waitFor(f.service->reinit());
        else
            QCoro::waitFor(f.service->stopIf(meanwhile.section(u' ', 1)));
        f.engine->held.clear();
        if (reads) {
            QTRY_COMPARE(f.engine->spoken.size(), 1);
            QCOMPARE(f.service->status().owner, u"dayu"_qs);
            f.engine->complete();
        }
        QCOMPARE(QCoro::waitFor(std::move(reading)), std::nullopt);
        QCOMPARE(f.service->status(), TtsStatus::idle());
        QCOMPARE(f.engine->spoken.size(), reads ? 1 : 0);
    }

    void aSecondStartDuringThePreparationTakesOver() {
        SpeechFixture f;
        f.rebuild({5s, 5s, 50ms, 300ms});
        f.engine->held << u"voices"_qs;
        auto first = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->count(u"voices"_qs), 1);
        auto second = f.service->start(u"fuhao"_qs, hundred, {});
        f.engine->held.clear();
        QCOMPARE(QCoro::waitFor(std::move(first)), std::nullopt);
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        QCOMPARE(f.engine->spoken.first(), hundred);
        QCOMPARE(f.service->status(), (TtsStatus{u"fuhao"_qs, 0, 1, false, {}}));
        // One preparation served both.
        QCOMPARE(f.engine->count(u"voices"_qs), 1);
        f.engine->complete();
        QCOMPARE(QCoro::waitFor(std::move(second)), std::nullopt);
        QCOMPARE(f.engine->spoken.size(), 1);
    }

    // The replaced reading's wait ends at once and counts nothing against the new one, so
    // the new reading's first failure is skipped as any first failure is.
    void aTakeoverOwesNothingToTheReadingItReplaced() {
        SpeechFixture f;
        auto replaced = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        f.engine->speakErrors = QStringList{u"synth crashed"_qs};
        auto taking = f.service->start(u"fuhao"_qs, lines(3), {});
        bool replacedEnded = false;
        noteEnd(std::move(replaced), replacedEnded);
        // Well within the 300 ms that the replaced chunk would otherwise wait.
        QTRY_VERIFY_WITH_TIMEOUT(replacedEnded, 200);
        QTRY_COMPARE(f.engine->spoken.size(), 3); // its first chunk failed, the second is read
        QCOMPARE(f.service->status(), (TtsStatus{u"fuhao"_qs, 1, 3, false, {}}));
        f.engine->complete();
        QTRY_COMPARE(f.engine->spoken.size(), 4);
        f.engine->complete();
        QCOMPARE(QCoro::waitFor(std::move(taking)), std::nullopt);
        QCOMPARE(f.service->status(), TtsStatus::idle());
        QCOMPARE(f.service->lastError(), u"synth crashed"_qs);
    }

    void pauseWhileIdleAndResumeWhileReadingDoNothing() {
        SpeechFixture f;
        QCoro::waitFor(f.service->pause());
        QCOMPARE(f.engine->count(u"pause"_qs), 0);
        QCOMPARE(f.service->status(), TtsStatus::idle());
        auto reading = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        QCoro::waitFor(f.service->resume());
        QTest::qWait(20);
        QCOMPARE(f.engine->spoken.size(), 1);
        QCoro::waitFor(f.service->stop());
    }

    void nothingToRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("empty text") << QString() << QStringList();
        QTest::newRow("only rules") << u"────\n\n"_qs << QStringList();
        QTest::newRow("blank chunks") << u"大禹治水。"_qs << QStringList{u"  "_qs, u"\u3000"_qs};
    }
    void nothingToRead() {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        SpeechFixture f;
        const auto message = QCoro::waitFor(f.service->start(u"dayu"_qs, text, chunks));
        QCOMPARE(message, u"这一课暂时没有可朗读的内容"_qs);
        QCOMPARE(f.service->status(), TtsStatus::withMessage(*message));
        QVERIFY(f.engine->spoken.isEmpty());
    }

    void reinitEndsTheReadingAndForgetsThePreparation() {
        SpeechFixture f;
        auto reading = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->spoken.size(), 1);
        QCoro::waitFor(f.service->reinit());
        QCoro::waitFor(std::move(reading));
        QVERIFY(!f.service->isPrepared());
        auto again = f.service->start(u"dayu"_qs, lines(2), {});
        QTRY_COMPARE(f.engine->spoken.size(), 2);
        QCOMPARE(f.engine->spoken.last(), lines(2).split(u'\n').first());
        QCOMPARE(f.engine->count(u"voices"_qs), 2);
        QCoro::waitFor(f.service->stop());
    }
};

QTEST_GUILESS_MAIN(TtsReadingTest)
#include "tts_reading_test.moc"
