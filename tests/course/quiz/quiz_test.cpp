#include "data/lesson_handle.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "quiz/quiz_answers.h"
#include "quiz/quiz_model.h"
#include "quiz/quiz_progress.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two lessons with a quiz; the second question of "a" has no right option that can be known.
const char* kQuiz = R"(var QUORIN_QUIZ = {
  a: [
    { q: "第一问", opts: ["甲", "乙", "丙"], a: 1, e: "因为乙。" },
    { q: "没有答案", opts: ["一", "二"] },
    { q: "第三问", opts: ["是", "否"], a: 0 },
  ],
  b: [ { q: "只有一问", opts: ["对", "错"], a: 0 } ],
};)";

QStringList states(const QVariantList& options) {
    QStringList result;
    for (const QVariant& option : options)
        result.append(option.toMap().value(u"state"_qs).toString());
    return result;
}

} // namespace

// The quiz as a child meets it: questions from the quiz table, choices that are marked at
// once and kept in a real preferences file, and the progress they add up to.
class QuizTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_file;

    QuizModel* openQuiz(const QString& lessonId) {
        auto* quiz = new QuizModel(this);
        quiz->setLessonId(lessonId);
        return quiz;
    }

private slots:
    void initTestCase() {
        TtsExtras::resetForTesting();
        TtsExtras::loadFromStrings(std::nullopt, std::nullopt, QString::fromUtf8(kQuiz));
    }

    void init() {
        m_file = m_home.filePath(u"preferences-%1.json"_qs).arg(QTest::currentTestFunction());
        QFile::remove(m_file);
        Platform::setPreferences(std::make_shared<JsonFilePreferences>(m_file));
    }

    void questionsKeepTheirOptionPositions_data() {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("right option")
            << u"[{\"q\":\"问\",\"opts\":[\"a\",\"b\"],\"a\":1,\"e\":\" 说明 \"}]"_qs << 1 << 1
            << u"说明"_qs;
        QTest::newRow("whole float")
            << u"[{\"q\":\"问\",\"opts\":[\"a\",\"b\"],\"a\":1.0}]"_qs << 1 << 1 << QString();
        QTest::newRow("fraction") << u"[{\"q\":\"问\",\"opts\":[\"a\",\"b\"],\"a\":0.5}]"_qs << 1
                                  << -1 << QString();
        QTest::newRow("past the options")
            << u"[{\"q\":\"问\",\"opts\":[\"a\",\"b\"],\"a\":2}]"_qs << 1 << -1 << QString();
        QTest::newRow("negative") << u"[{\"q\":\"问\",\"opts\":[\"a\"],\"a\":-1}]"_qs << 1 << -1
                                  << QString();
        QTest::newRow("a string") << u"[{\"q\":\"问\",\"opts\":[\"a\"],\"a\":\"0\"}]"_qs << 1 << -1
                                  << QString();
        QTest::newRow("a boolean")
            << u"[{\"q\":\"问\",\"opts\":[\"a\"],\"a\":true}]"_qs << 1 << -1 << QString();
        QTest::newRow("missing") << u"[{\"q\":\"问\",\"opts\":[\"a\"]}]"_qs << 1 << -1 << QString();
        QTest::newRow("no options") << u"[{\"q\":\"问\",\"a\":0}]"_qs << 1 << -1 << QString();
        QTest::newRow("nothing to show, not an object")
            << u"[{\"q\":\"  \"}, 3, null]"_qs << 0 << -1 << QString();
        QTest::newRow("not a list") << u"{\"q\":\"问\"}"_qs << 0 << -1 << QString();
    }

    void questionsKeepTheirOptionPositions() {
        QFETCH(QString, entries);
        QFETCH(int, questions);
        QFETCH(int, answer);
        QFETCH(QString, explanation);
        const QList<QuizQuestion> read = quizQuestionsFrom(parseJson(entries).value());
        QCOMPARE(read.size(), questions);
        if (questions == 0)
            return;
        QCOMPARE(read.first().answer, answer);
        QCOMPARE(read.first().markable(), answer >= 0);
        QCOMPARE(read.first().explanation, explanation);
    }

    void aChoiceIsMarkedAtOnceAndLocksItsQuestion() {
        QuizModel* quiz = openQuiz(u"a"_qs);
        QAbstractItemModelTester tester(quiz,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(quiz->rowCount(), 3);
        QCOMPARE(states(quiz->optionsOf(0)), QStringList({u"open"_qs, u"open"_qs, u"open"_qs}));
        QCOMPARE(quiz->data(quiz->index(0), QuizModel::ExplanationRole).toString(), QString());

        // A wrong choice shows the right option and the explanation, and locks the question.
        quiz->choose(0, 2);
        QCOMPARE(states(quiz->optionsOf(0)), QStringList({u"other"_qs, u"answer"_qs, u"wrong"_qs}));
        QCOMPARE(quiz->verdictOf(0), u"回答错误，正确答案是：乙"_qs);
        QCOMPARE(quiz->optionsOf(0).at(2).toMap().value(u"stateText"_qs).toString(),
                 u"回答错误，正确答案是：乙"_qs);
        QCOMPARE(quiz->data(quiz->index(0), QuizModel::ExplanationRole).toString(), u"因为乙。"_qs);
        QCOMPARE(quiz->data(quiz->index(0), QuizModel::VerdictMarkRole).toString(), u"✗"_qs);
        quiz->choose(0, 1);
        QCOMPARE(states(quiz->optionsOf(0)), QStringList({u"other"_qs, u"answer"_qs, u"wrong"_qs}));

        // A question whose right option is unknown takes the choice without a mark.
        quiz->choose(1, 0);
        QCOMPARE(states(quiz->optionsOf(1)), QStringList({u"chosen"_qs, u"other"_qs}));
        QCOMPARE(quiz->verdictOf(1), u"已作答"_qs);
        QCOMPARE(quiz->data(quiz->index(1), QuizModel::VerdictMarkRole).toString(), QString());

        quiz->choose(2, 0);
        QCOMPARE(states(quiz->optionsOf(2)), QStringList({u"right"_qs, u"other"_qs}));
        QCOMPARE(quiz->verdictOf(2), u"回答正确"_qs);
        QCOMPARE(quiz->data(quiz->index(2), QuizModel::VerdictMarkRole).toString(), u"✓"_qs);
        QCOMPARE(quiz->summary(), u"答对 1 题，共 2 题"_qs);
        QVERIFY(!quiz->allRight());

        // Out-of-range choices change nothing.
        quiz->choose(7, 0);
        quiz->choose(0, -1);
        QCOMPARE(quiz->answeredCount(), 3);
    }

    void answersAreKeptAndRetryClearsThem() {
        QSignalSpy told(&QuizAnswers::instance(), &QuizAnswers::changed);
        QuizModel* quiz = openQuiz(u"a"_qs);
        quiz->choose(0, 1);
        quiz->choose(2, 0);
        QVERIFY(quiz->allRight()); // the unmarkable question does not count
        QCOMPARE(told.count(), 2);
        QCOMPARE(told.last().first().toString(), u"a"_qs);

        // A later run reads them back from the file.
        Platform::setPreferences(std::make_shared<JsonFilePreferences>(m_file));
        QCOMPARE(Platform::preferences()->get<QStringList>(u"quiz_answers_a"_qs).value(),
                 std::optional(QStringList({u"1"_qs, QString(), u"0"_qs})));
        QuizModel* reopened = openQuiz(u"a"_qs);
        QCOMPARE(reopened->answeredCount(), 2);
        QVERIFY(reopened->allRight());
        QVERIFY(QuizAnswers::allRight(*Platform::preferences(), u"a"_qs));

        reopened->retry();
        QCOMPARE(reopened->answeredCount(), 0);
        QCOMPARE(states(reopened->optionsOf(0)), QStringList({u"open"_qs, u"open"_qs, u"open"_qs}));
        QVERIFY(!Platform::preferences()->value(u"quiz_answers_a"_qs));
        QVERIFY(!QuizAnswers::allRight(*Platform::preferences(), u"a"_qs));
    }

    void unreadableStoredAnswersReadAsOpen_data() {
        QTest::addColumn<PrefValue>("stored");
        QTest::addColumn<int>("answered");
        QTest::newRow("another type") << PrefValue(u"1,0"_qs) << 0;
        QTest::newRow("not numbers") << PrefValue(QStringList({u"x"_qs, u"1.5"_qs, u"0"_qs})) << 1;
        QTest::newRow("past the options")
            << PrefValue(QStringList({u"3"_qs, u"-1"_qs, u"1"_qs})) << 1;
        QTest::newRow("longer than the quiz")
            << PrefValue(QStringList({u"1"_qs, u"0"_qs, u"0"_qs, u"0"_qs})) << 3;
    }

    void unreadableStoredAnswersReadAsOpen() {
        QFETCH(PrefValue, stored);
        QFETCH(int, answered);
        QVERIFY(Platform::preferences()->setValue(u"quiz_answers_a"_qs, stored));
        QuizModel* quiz = openQuiz(u"a"_qs);
        QCOMPARE(quiz->answeredCount(), answered);
        // Answering still works and replaces what could not be read.
        quiz->retry();
        quiz->choose(0, 1);
        QCOMPARE(Platform::preferences()->get<QStringList>(u"quiz_answers_a"_qs).value(),
                 std::optional(QStringList({u"1"_qs, QString(), QString()})));
    }

    void aChoiceThatCannotBeStoredStaysOnScreenAndIsSaidSo() {
        QTemporaryDir home;
        const QString path = home.filePath(u"preferences.json"_qs);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be: every write fails
        Platform::setPreferences(std::make_shared<JsonFilePreferences>(path));
        QuizModel* quiz = openQuiz(u"b"_qs);
        QSignalSpy told(quiz, &QuizModel::messageChanged);
        quiz->choose(0, 0);
        QVERIFY(quiz->allRight());
        QCOMPARE(told.count(), 1);
        QVERIFY(!quiz->message().isEmpty());
    }

    void progressCountsLessonsWithEveryAnswerRight() {
        PendingCourse course;
        course.settle(CourseData::parse(uR"([
            {"id":"e1","name":{"zh":"上古"},"lessons":[{"id":"a","title":{"zh":"甲课"}},{"id":"c"}]},
            {"id":"e2","name":{"zh":"中古"},"lessons":[{"id":"b","title":{"zh":"乙课"},"name":{"zh":"乙"}}]},
            {"id":"e3","name":{"zh":"无题"},"lessons":[{"id":"d"}]}])"_qs));
        QuizProgressModel progress;
        QAbstractItemModelTester tester(&progress,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        progress.setCourse(&course);
        const auto rows = [&] {
            QStringList texts;
            for (int row = 0; row < progress.rowCount(); ++row)
                texts.append(
                    progress.data(progress.index(row), QuizProgressModel::TextRole).toString() +
                    u"|"_qs +
                    progress.data(progress.index(row), QuizProgressModel::DetailRole).toString());
            return texts;
        };
        // Eras without a quiz lesson are left out.
        QCOMPARE(rows(), QStringList({u"上古|0 / 1 课全对"_qs, u"中古|0 / 1 课全对"_qs}));
        QCOMPARE(progress.quizCount(), 2);

        QuizModel* quiz = openQuiz(u"b"_qs);
        quiz->choose(0, 0); // the progress follows at once
        QCOMPARE(rows(),
                 QStringList({u"上古|0 / 1 课全对"_qs, u"中古|1 / 1 课全对"_qs, u"乙课|乙"_qs}));
        QCOMPARE(progress.doneCount(), 1);
        QVERIFY(!progress.lessonAt(1).isValid());
        QCOMPARE(progress.lessonAt(2).value<LessonHandle>().lesson().id, u"b"_qs);

        quiz->retry();
        QCOMPARE(progress.doneCount(), 0);
    }
};

QTEST_MAIN(QuizTest)
#include "quiz_test.moc"
