#include "app_window.h"
#include "catalog/catalog.h"
#include "quick_helpers.h"
#include "quiz/quiz_answers.h"
#include "quiz/quiz_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The quiz at the end of a shipped lesson, answered by keyboard as a child at a desk would;
// the catalogue row shows when the whole quiz was answered right.
class QuizScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs)); }

    void initTestCase() { useShippedCourse(m_home.filePath(u"preferences.json"_qs)); }

    void answerByKeyboardAndSeeTheMarks() {
        QQuickView view;
        QVERIFY(openApplication(view));
        QQuickItem* root = view.rootObject();
        auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
        auto* list = root->findChild<QQuickItem*>(u"catalogList"_qs);
        QQuickItem* lessonScreen = openFirstLesson(view);
        QVERIFY(lessonScreen);
        QVERIFY(!itemAt(list, "itemAtIndex", 1)->property("quizDone").toBool());
        auto* quiz = lessonScreen->findChild<QuizModel*>(u"quizState"_qs);
        QVERIFY(quiz);
        QCOMPARE(quiz->lessonId(), u"huangdi"_qs);

        // The quiz is the body's last block but one: End brings it into view.
        QQuickItem* reader = nullptr;
        QTRY_VERIFY((reader = findItem(lessonScreen, u"nativeReader"_qs)) &&
                    reader->hasActiveFocus());
        QTest::keyClick(&view, Qt::Key_End);
        QQuickItem* first = nullptr;
        QTRY_VERIFY((first = findItem(reader, u"quizOption_0_0"_qs)));

        // Tab walks the options; Enter chooses the focused one (a wrong one here).
        first->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem* second = findItem(reader, u"quizOption_0_1"_qs);
        QTRY_VERIFY(second->hasActiveFocus());
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE(quiz->verdictOf(0), u"回答错误，正确答案是：阪泉"_qs);
        QVERIFY(second->hasActiveFocus()); // the buttons stay, and so does the focus
        // The state is said in words to a screen reader and shown by a mark, not colour alone.
        QCOMPARE(second->property("spokenName").toString(), u"涿鹿，回答错误，正确答案是：阪泉"_qs);
        QCOMPARE(first->property("spokenName").toString(), u"阪泉，正确答案"_qs);
        QVERIFY(findItem(second, u"quizMark"_qs)->isVisible());
        QCOMPARE(findItem(second, u"quizMark"_qs)->property("text").toString(), u"✗"_qs);
        QVERIFY(findItem(first, u"quizMark"_qs)->isVisible()); // the right one, shown
        QVERIFY(findItem(reader, u"quizVerdict_0"_qs)->isVisible());

        // Space chooses too; a locked question ignores a second choice.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(quiz->answeredCount(), 1);
        QQuickItem* nextRight = findItem(reader, u"quizOption_1_2"_qs);
        nextRight->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view, Qt::Key_Space);
        QTRY_COMPARE(quiz->verdictOf(1), u"回答正确"_qs);

        // Right everywhere after a retry: the catalogue row says so once back.
        quiz->retry();
        QCOMPARE(quiz->answeredCount(), 0);
        for (int question = 0; question < quiz->rowCount(); ++question) {
            const int answer = quizQuestions(u"huangdi"_qs).at(question).answer;
            quiz->choose(question, answer);
        }
        QVERIFY(quiz->allRight());
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(navigation->property("depth").toInt(), 1);
        QQuickItem* row = itemAt(list, "itemAtIndex", 1);
        QTRY_VERIFY(row->property("quizDone").toBool());
        QVERIFY(findItem(row, u"quizDoneMark"_qs)->isVisible());
    }
};

QTEST_MAIN(QuizScreenTest)
#include "quiz_screen_test.moc"
