#include "data/course.h"
#include "data/lesson_handle.h"
#include "lesson/lesson.h"
#include "scripted_speech_engine.h"
#include "speech/tts_service.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The lesson screen's part in reading aloud: its speech text, fixed once, and its reading
// ended when the screen goes, while another lesson's reading goes on.
class LessonReadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedSpeechEngine> m_engine;
    std::shared_ptr<const Eras> m_eras;

    LessonHandle lesson(int index) const { return {m_eras, &(*m_eras)[0].lessons[index]}; }

private slots:
    void init() {
        m_engine = std::make_shared<ScriptedSpeechEngine>();
        TtsService::setInstance(std::make_unique<TtsService>(
            m_engine,
            std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs))));
        const auto eras = CourseData::parse(uR"([{"id": "xia", "name": {"zh": "夏"}, "lessons": [
            {"id": "dayu", "title": {"zh": "大禹治水"},
             "sections": [{"type": "p", "text": "大禹治水，十三年。"}]},
            {"id": "qi", "title": {"zh": "启"}, "sections": [{"type": "p", "text": "启。"}]}]}])"_qs);
        QVERIFY(eras.isOk());
        m_eras = std::make_shared<const Eras>(eras.value());
    }
    void cleanup() { TtsService::setInstance(nullptr); }

    void theSpeechTextIsTheLessons() {
        LessonViewModel screen;
        screen.setLesson(QVariant::fromValue(lesson(0)));
        QCOMPARE(screen.speechText(), lesson(0).lesson().ttsText());
        QVERIFY(screen.speechText().contains(u"十三年"_qs));
    }

    void closingTheScreenStopsOnlyItsOwnLesson_data() {
        QTest::addColumn<int>("reading");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("its own lesson") << 0 << true;
        QTest::newRow("another lesson") << 1 << false;
    }
    void closingTheScreenStopsOnlyItsOwnLesson() {
        QFETCH(int, reading);
        QFETCH(bool, stopped);
        TtsService& service = TtsService::instance();
        const Lesson& read = lesson(reading).lesson();
        auto task = service.start(read.id, read.ttsText(), {});
        QTRY_COMPARE(m_engine->spoken.size(), 1);
        {
            LessonViewModel screen;
            screen.setLesson(QVariant::fromValue(lesson(0)));
        }
        QTRY_COMPARE(!service.status().owner.has_value(), stopped);
        QTest::qWait(20);
        QCOMPARE(service.status().owner.has_value(), !stopped);
        QCoro::waitFor(service.stop());
    }
};

QTEST_GUILESS_MAIN(LessonReadingTest)
#include "lesson_reading_test.moc"
