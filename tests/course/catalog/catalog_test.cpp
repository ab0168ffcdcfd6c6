#include "catalog/catalog.h"
#include "data/lesson_handle.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "quiz/quiz_answers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three eras: one with two lessons, an empty one, and a second era with the id "a".
const char* const kCourse = R"([
  {"id":"a","name":{"zh":"夏商"},"lessons":[
    {"id":"l1","title":{"zh":"大禹治水","en":"Yu Tames the Flood"},"name":{"zh":"大禹","en":"Yu"},"minutes":12},
    {"id":"l2","title":{"zh":"甲骨文"},"name":{"zh":"妇好"}}]},
  {"id":"empty","name":{"zh":"空"}},
  {"id":"a","name":{"en":"Twin"},"lessons":[{"id":"l3","title":{"zh":"孪生"}}]}
])";

// Each row as "era:<id>:<folded>" or "lesson:<title>".
QStringList rowsOf(const CatalogModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, CatalogModel::KindRole).toString() == u"era"_qs)
            rows.append(u"era:"_qs + model.data(index, CatalogModel::EraIdRole).toString() +
                        (model.data(index, CatalogModel::FoldedRole).toBool() ? u":folded"_qs
                                                                              : u":open"_qs));
        else
            rows.append(u"lesson:"_qs + model.data(index, CatalogModel::TitleRole).toString());
    }
    return rows;
}

} // namespace

class CatalogTest : public QObject {
    Q_OBJECT

    PendingCourse m_course;
    std::unique_ptr<CatalogModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private slots:
    void initTestCase() { m_course.settle(CourseData::parse(QString::fromUtf8(kCourse))); }

    void init() {
        m_model = std::make_unique<CatalogModel>();
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_model->setCourse(&m_course);
    }

    void eraColor_data() {
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<QString>("expected");
        const QString primary = u"#2f6f62"_qs;
        QTest::newRow("six digits") << QVariant(u"#8C3B2E"_qs) << "#8c3b2e";
        QTest::newRow("eight digits keep the last six") << QVariant(u"#FF2F5D6B"_qs) << "#2f5d6b";
        QTest::newRow("three digits are a number") << QVariant(u"#abc"_qs) << "#000abc";
        QTest::newRow("every # removed") << QVariant(u"#12#34#56"_qs) << "#123456";
        QTest::newRow("no # at all") << QVariant(u"7a4e2d"_qs) << "#7a4e2d";
        QTest::newRow("not hexadecimal") << QVariant(u"#zz0000"_qs) << primary;
        QTest::newRow("empty") << QVariant(u"#"_qs) << primary;
        QTest::newRow("absent") << QVariant() << primary;
    }

    void eraColor() {
        QFETCH(QVariant, color);
        QFETCH(QString, expected);
        const auto text = color.isValid() ? std::optional(color.toString()) : std::nullopt;
        const QColor result = ::eraColor(text);
        QCOMPARE(result.name(), expected);
        QCOMPARE(result.alpha(), 255);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Chinese title") << "治水" << QStringList{u"lesson:大禹治水"_qs};
        QTest::newRow("lower case finds a capitalised English title")
            << "tames" << QStringList{u"lesson:大禹治水"_qs};
        QTest::newRow("across the title and the name")
            << "治水大禹" << QStringList{u"lesson:大禹治水"_qs};
        QTest::newRow("trimmed and lower-cased")
            << u"\u3000 YU "_qs << QStringList{u"lesson:大禹治水"_qs};
        QTest::newRow("lessons of folded eras") << "孪" << QStringList{u"lesson:孪生"_qs};
        QTest::newRow("two spaces show the folded rows")
            << "  " << QStringList{u"era:a:folded"_qs, u"era:empty:folded"_qs, u"era:a:folded"_qs};
        QTest::newRow("no match") << "秦始皇" << QStringList{};
    }

    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        m_model->setQuery(query);
        QCOMPARE(rowsOf(*m_model), rows);
        QCOMPARE(m_model->noMatch(), rows.isEmpty());
    }

    void foldingOneEraAndAll() {
        QVERIFY(m_model->isIndexed());
        QVERIFY(m_model->allFolded());
        QCOMPARE(rowsOf(*m_model),
                 QStringList({u"era:a:folded"_qs, u"era:empty:folded"_qs, u"era:a:folded"_qs}));

        // Two eras with one id fold and unfold together.
        m_model->toggleEra(u"a"_qs);
        QCOMPARE(rowsOf(*m_model),
                 QStringList({u"era:a:open"_qs, u"lesson:大禹治水"_qs, u"lesson:甲骨文"_qs,
                              u"era:empty:folded"_qs, u"era:a:open"_qs, u"lesson:孪生"_qs}));
        QVERIFY(!m_model->allFolded());
        m_model->toggleEra(u"a"_qs);
        QVERIFY(m_model->allFolded());

        // An empty era adds no rows but still counts for "all folded".
        m_model->toggleEra(u"empty"_qs);
        QCOMPARE(m_model->rowCount(), 3);
        QVERIFY(!m_model->allFolded());

        m_model->toggleAll(); // not all folded: fold everything
        QVERIFY(m_model->allFolded());
        m_model->toggleAll(); // all folded: unfold everything
        QCOMPARE(m_model->rowCount(), 6);
        QVERIFY(!m_model->allFolded());
    }

    void foldingWhileSearchingKeepsTheResults() {
        m_model->setQuery(u"甲骨"_qs);
        m_model->toggleAll();
        QCOMPARE(rowsOf(*m_model), QStringList{u"lesson:甲骨文"_qs});
        m_model->setQuery({});
        QCOMPARE(m_model->rowCount(), 6);
    }

    void rowsShowCountsAndMinutes() {
        const QModelIndex era = m_model->index(0);
        QCOMPARE(m_model->data(era, CatalogModel::EraNameRole).toString(), u"夏商"_qs);
        QCOMPARE(m_model->data(era, CatalogModel::LessonCountRole).toInt(), 2);
        QCOMPARE(m_model->data(m_model->index(1), CatalogModel::LessonCountRole).toInt(), 0);
        QCOMPARE(m_model->data(m_model->index(2), CatalogModel::EraNameRole).toString(),
                 u"Twin"_qs);
        QVERIFY(!m_model->lessonAt(0).isValid());

        m_model->toggleEra(u"a"_qs);
        QCOMPARE(m_model->data(m_model->index(1), CatalogModel::MinutesRole).toString(), u"12′"_qs);
        QCOMPARE(m_model->data(m_model->index(2), CatalogModel::MinutesRole).toString(), QString());
        QCOMPARE(m_model->lessonAt(2).value<LessonHandle>().lesson().id, u"l2"_qs);
    }

    void aLessonRowShowsItsQuizAllRightFromTheStoredAnswers() {
        QTemporaryDir home;
        const QString file = home.filePath(u"preferences.json"_qs);
        {
            JsonFilePreferences earlier(file);
            QVERIFY(earlier.set(u"quiz_answers_l1"_qs, QStringList({u"1"_qs, u"0"_qs})));
        }
        Platform::setPreferences(std::make_shared<JsonFilePreferences>(file));
        TtsExtras::resetForTesting();
        TtsExtras::loadFromStrings(std::nullopt, std::nullopt, uR"(var QUORIN_QUIZ = {
            l1: [ { q: "一", opts: ["甲", "乙"], a: 1 }, { q: "二", opts: ["丙", "丁"], a: 0 } ],
            l2: [ { q: "三", opts: ["戊"], a: 0 } ] };)"_qs);
        m_model->toggleEra(u"a"_qs);
        const auto done = [&](int row) {
            return m_model->data(m_model->index(row), CatalogModel::QuizDoneRole).toBool();
        };
        QVERIFY(done(1));
        QVERIFY(!done(2));

        // An answer written elsewhere (the lesson's quiz) redraws just that row.
        QSignalSpy redrawn(m_model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(QuizAnswers::instance().write(*Platform::preferences(), u"l2"_qs, {0}));
        QCOMPARE(redrawn.count(), 1);
        QCOMPARE(redrawn.first().at(0).toModelIndex().row(), 2);
        QVERIFY(done(2));
        QVERIFY(QuizAnswers::instance().write(*Platform::preferences(), u"l1"_qs, {1, 1}));
        QVERIFY(!done(1));
        TtsExtras::resetForTesting();
    }

    void aQueryDoesNotHideTheLoadingOrTheFailure_data() {
        QTest::addColumn<QString>("outcome"); // "loading", "failed" or "ready"
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("state");
        QTest::newRow("loading, no query") << "loading"
                                           << "" << int(CatalogModel::Loading);
        QTest::newRow("loading, query") << "loading"
                                        << "秦始皇" << int(CatalogModel::Loading);
        QTest::newRow("failed, no query") << "failed"
                                          << "" << int(CatalogModel::Failed);
        QTest::newRow("failed, query") << "failed"
                                       << "秦始皇" << int(CatalogModel::Failed);
        QTest::newRow("ready, no match") << "ready"
                                         << "秦始皇" << int(CatalogModel::NoMatch);
        QTest::newRow("ready, a match") << "ready"
                                        << "治水" << int(CatalogModel::List);
        QTest::newRow("ready, no query") << "ready"
                                         << "" << int(CatalogModel::List);
    }

    void aQueryDoesNotHideTheLoadingOrTheFailure() {
        QFETCH(QString, outcome);
        QFETCH(QString, query);
        PendingCourse pending;
        CatalogModel model;
        model.setCourse(&pending);
        QSignalSpy changes(&model, &CatalogModel::rowsRebuilt);
        // Typed while the course is still loading, as an impatient reader would.
        model.setQuery(query);
        if (outcome == u"failed"_qs)
            pending.settle(Result<Eras>::fail(u"broken"_qs));
        else if (outcome == u"ready"_qs)
            pending.settle(CourseData::parse(QString::fromUtf8(kCourse)));
        QTEST(int(model.bodyState()), "state");
        QCOMPARE(model.noMatch(), model.bodyState() == CatalogModel::NoMatch);
        if (outcome != u"loading"_qs)
            QVERIFY(!changes.isEmpty()); // the screen hears of the settled course
    }

    void nothingBeforeTheCourseArrives() {
        PendingCourse pending;
        CatalogModel model;
        model.setCourse(&pending);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isIndexed());
        model.toggleAll();
        QCOMPARE(model.rowCount(), 0);
        pending.settle(Result<Eras>::fail(u"broken"_qs));
        QVERIFY(!model.isIndexed());
    }
};

QTEST_GUILESS_MAIN(CatalogTest)
#include "catalog_test.moc"
