#include "base/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run coursetool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(COURSETOOL_PATH), arguments);
    if (!process.waitForFinished(60000))
        qFatal("coursetool did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char* name) {
    return QStringLiteral(COURSE_TEST_DATA_DIR "/coursetool/") + QLatin1String(name);
}

void writeFile(const QString& path, const QString& text) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A hundred thousand arrays, one inside the other: what a damaged file can hold.
QString deeplyNested() {
    return u"["_qs.repeated(100000) + u"]"_qs.repeated(100000);
}

} // namespace

class CoursetoolTest : public QObject {
    Q_OBJECT

private slots:
    void check_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expectedLines");

        QTest::newRow("clean course, an explanation at the limit")
            << fixture("clean") << 0 << QStringList{};
        QTest::newRow("each trap named with its file and lesson")
            << fixture("traps") << 1
            << QStringList{
                   u"error: data.json:14: lesson a: duplicate lesson id"_qs,
                   u"warning: data.json: era e1: a lesson entry is not an object and is skipped"_qs,
                   u"warning: data.json:6: lesson a: section 0: type \"Think\" is drawn as a paragraph"_qs,
                   u"warning: data.json:6: lesson a: section 1: draws nothing"_qs,
                   u"error: reader/quiz.js:2:13: lesson a: QUORIN_QUIZ: a single-quoted string ('who?')"_qs,
                   u"error: reader/world.js:2:28: lesson a: QUORIN_WORLD: an ASCII comma or "
                   u"bracket "
                   u"followed by a Latin word and an ASCII colon inside a string (\",note:\")"_qs,
                   u"warning: reader/zi.js:3:36: QUORIN_ZI_WORDS entry \"学\": the comma in \",]\""_qs,
                   u"error: reader/zi.js:5:28: var words entry \"鬼\": a single-quoted string ('gui')"_qs,
                   u"warning: reader/zi.js: lesson ghost: theme character 鬼 has no entry"_qs,
                   u"warning: reader/quiz.js: lesson a: no quiz"_qs,
                   u"warning: reader/realimg-data.js: lesson a: inset lost: section 0 already has an inset"_qs,
                   u"error: reader/realimg-data.js: lesson a: inset slip: section index 9 is missing"_qs,
                   u"error: reader/realimg-data.js: lesson a: inset nothing: no such object"_qs,
                   u"error: reader/realimg-data.js: lesson a: inset blank: the object has no image file"_qs,
                   u"error: reader/realimg-data.js: lesson nobody: insets for a lesson that is not in the course"_qs,
                   u"error: reader/realimg-data.js: object lost: image lost.svg is missing"_qs,
                   u"error: data/audio_manifest.json: lesson zzz: recording for a lesson that is not in the course"_qs,
                   u"error: data/audio_manifest.json: lesson zzz: the file must be a plain file name"_qs,
               };
        QTest::newRow("answers bunched at one position, long sentences, explanations")
            << fixture("uneven") << 0
            << QStringList{
                   u"warning: data.json:10: lesson x: section 0: a sentence of 61 characters (limit 60): 长句子"_qs,
                   u"warning: data.json:10: lesson x: section 2: a sentence of 70 characters (limit 60): 长句子"_qs,
                   u"warning: reader/quiz.js: lesson x: all 3 right answers are option 1: 第一课的第一题问什么呢？答案在第…"_qs,
                   u"warning: reader/quiz.js: lesson z: question 1: the right answer 3 is not one of its 3 options"_qs,
                   u"warning: reader/quiz.js:5: lesson x: question 1: no explanation (e) to show "
                   u"after the answer: 第一课的第一题问什么呢？答案在第…"_qs,
                   u"warning: reader/quiz.js:16: lesson z: question 2: no explanation (e)"_qs,
                   u"warning: reader/quiz.js:11: lesson y: question 2: an explanation (e) of 81 "
                   u"characters (limit 80): 解释里的字数"_qs,
                   u"warning: reader/quiz.js: right answers by option 1 to 3 are 5/1/0 of 6 "
                   u"questions; an "
                   u"even spread is 2.0/2.0/2.0 (tolerance 2.0): option 1 is off by 3.0"_qs,
               };
        QTest::newRow("broken documents")
            << fixture("broken") << 1
            << QStringList{
                   u"error: data.json:3:16: "_qs,
                   u"error: reader/zi.js:1:23: QUORIN_ZI_THEME: the literal never ends"_qs,
                   u"error: reader/zi.js: QUORIN_ZI_WORDS is not declared"_qs,
                   u"error: reader/quiz.js:1:19: QUORIN_QUIZ: does not decode"_qs,
                   u"error: reader/realimg-data.js: QUORIN_REALIMG_DATA is not declared"_qs,
                   u"error: data/audio_manifest.json: \"lessons\" is not an array"_qs,
               };
    }

    void check() {
        QFETCH(QString, folder);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expectedLines);

        const Run run = coursetool({u"check"_qs, folder});
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& expected : expectedLines) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(expected);
            });
            QVERIFY2(found, qPrintable(u"missing: "_qs + expected + u"\nin:\n"_qs + run.out));
        }
        if (expectedLines.isEmpty())
            QVERIFY2(lines.isEmpty(), qPrintable(run.out));
        QCOMPARE(run.exitCode, exitCode);
    }

    // The long sentences found in the "uneven" course, as "where: length".
    void sentenceLimit_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default 60: markup not counted, ？！ end one sentence, items counted")
            << QStringList{} << QStringList{u"0:61"_qs, u"2:70"_qs, u"3 item 0:65"_qs};
        QTest::newRow("59: a closing quote belongs to the sentence it closes")
            << QStringList{u"--max-sentence"_qs, u"59"_qs}
            << QStringList{u"0:61"_qs, u"1:60"_qs, u"2:70"_qs, u"3 item 0:65"_qs};
        QTest::newRow("70: a sentence at the limit passes; vocabulary is not counted")
            << QStringList{u"--max-sentence"_qs, u"70"_qs} << QStringList{};
    }

    void sentenceLimit() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        for (const bool optionFirst : {true, false}) {
            const QStringList arguments =
                optionFirst ? QStringList{u"check"_qs} + options + QStringList{fixture("uneven")}
                            : QStringList{u"check"_qs, fixture("uneven")} + options;
            const Run run = coursetool(arguments);
            QCOMPARE(run.exitCode, 0);
            static const QRegularExpression found(
                u"lesson x: section ([^:]+): a sentence of (\\d+) characters"_qs);
            QStringList actual;
            for (auto matches = found.globalMatch(run.out); matches.hasNext();) {
                const auto match = matches.next();
                actual.append(match.captured(1) + u':' + match.captured(2));
            }
            QCOMPARE(actual, expected);
        }
    }

    void deeplyNestedDocumentsAreErrors() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"data.json"_qs),
                  u"[{\"id\":\"e\",\"lessons\":[{\"id\":\"l\",\"sections\":\n"_qs + deeplyNested() +
                      u"}]}]"_qs);
        writeFile(dir.filePath(u"reader/quiz.js"_qs),
                  u"var QUORIN_QUIZ = {l: "_qs + deeplyNested() + u"};"_qs);
        writeFile(dir.filePath(u"data/audio_manifest.json"_qs),
                  u"{\"lessons\": "_qs + deeplyNested() + u"}"_qs);

        const Run check = coursetool({u"check"_qs, dir.path()});
        QCOMPARE(check.exitCode, 1);
        const QString tooDeep = u"arrays and objects nested deeper than 64 levels"_qs;
        for (const QString& expected : {
                 u"error: data.json:2:61: parse error at line 2, column 61: "_qs + tooDeep,
                 u"error: reader/quiz.js:1:19: QUORIN_QUIZ: does not decode"_qs,
                 u"error: data/audio_manifest.json:1:76: parse error at line 1, column 76: "_qs +
                     tooDeep,
             }) {
            QVERIFY2(check.out.contains(expected),
                     qPrintable(expected + u"\nnot in:\n"_qs + check.out));
        }
        QVERIFY2(check.out.count(tooDeep) == 3, qPrintable(check.out));

        const Run speech = coursetool({u"speech"_qs, dir.path()});
        QCOMPARE(speech.exitCode, 1);
        QVERIFY2(speech.err.contains(tooDeep), qPrintable(speech.err));
    }

    void speechPrintsEveryLessonInCatalogueOrder() {
        const Run all = coursetool({u"speech"_qs, fixture("clean")});
        QCOMPARE(all.exitCode, 0);
        const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const Json first = parseJson(lines.at(0)).value();
        QCOMPARE(jsonText(first["id"]), u"a"_qs);
        QVERIFY(jsonText(first["text"]).startsWith(u"原典。《论语，学而》。学而时习之"_qs));
        QVERIFY(jsonText(first["text"]).contains(u"创世记12章1节"_qs));
        QVERIFY(first["chunks"].is_array() && !first["chunks"].empty());
        QCOMPARE(jsonText(parseJson(lines.at(1)).value()["id"]), u"b"_qs);

        const Run one = coursetool({u"speech"_qs, fixture("clean"), u"b"_qs});
        QCOMPARE(one.out.count(u'\n'), 1);
        QVERIFY(one.out.contains(u"一字一世界，本课主题字二"_qs));

        const Run unknown = coursetool({u"speech"_qs, fixture("clean"), u"nope"_qs});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.contains(u"nope"_qs));
    }

    void literalPrintsJsonOrNull() {
        const Run found = coursetool(
            {u"literal"_qs, fixture("clean") + u"/reader/quiz.js"_qs, u"QUORIN_QUIZ"_qs});
        QCOMPARE(found.exitCode, 0);
        QCOMPARE(dumpJson(parseJson(found.out).value()["b"]),
                 u"[{\"q\":\"第几课？\",\"opts\":[\"一\",\"二\"],\"e\":\"第二课。\"}]"_qs);
        const Run missing = coursetool(
            {u"literal"_qs, fixture("traps") + u"/reader/quiz.js"_qs, u"QUORIN_QUIZ"_qs});
        QCOMPARE(missing.out.trimmed(), u"null"_qs);
    }

    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{u"--help"_qs} << 0;
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"lint"_qs} << 2;
        QTest::newRow("check without a folder") << QStringList{u"check"_qs} << 2;
        QTest::newRow("sentence limit without a number")
            << QStringList{u"check"_qs, u"assets"_qs, u"--max-sentence"_qs} << 2;
        QTest::newRow("sentence limit of zero")
            << QStringList{u"check"_qs, u"--max-sentence"_qs, u"0"_qs, u"assets"_qs} << 2;
        QTest::newRow("check with two folders") << QStringList{u"check"_qs, u"a"_qs, u"b"_qs} << 2;
        QTest::newRow("literal without a name") << QStringList{u"literal"_qs, u"x.js"_qs} << 2;
    }

    void usage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const Run run = coursetool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY((exitCode == 0 ? run.out : run.err).contains(u"Usage:"_qs));
    }

    // The manifest of a folder of recordings: known lessons in catalogue order with title,
    // address, size and duration; unknown files reported and left out.
    void audioManifestFromAFolder() {
        QTemporaryDir dir;
        for (const QString& name : {u"b.mp3"_qs, u"a.mp3"_qs}) {
            QVERIFY(QFile::copy(QStringLiteral(MP3_SEED_DIR "/cbr-info.mp3"), dir.filePath(name)));
        }
        writeFile(dir.filePath(u"ghost.mp3"_qs), u"no frames at all"_qs);
        writeFile(dir.filePath(u"notes.txt"_qs), u"not a recording"_qs);
        const Run run = coursetool({u"audio-manifest"_qs, fixture("clean"), dir.path(),
                                    u"https://media.example.org/audio"_qs});
        QCOMPARE(run.exitCode, 0);
        const QStringList warnings =
            run.err.split(u'\n').filter(QRegularExpression(u"^warning: "_qs));
        QCOMPARE(warnings,
                 QStringList{u"warning: ghost.mp3: no lesson with id ghost; left out"_qs});
        const auto manifest = parseJson(run.out);
        QVERIFY2(manifest, qPrintable(manifest.error()));
        const Json& lessons = member(manifest.value(), "lessons");
        QCOMPARE(int(lessons.size()), 2);
        const Json& first = lessons[0];
        QCOMPARE(jsonText(member(first, "lesson_id")), u"a"_qs);
        QCOMPARE(jsonText(member(first, "title")), u"第一课"_qs);
        QCOMPARE(jsonText(member(first, "url")), u"https://media.example.org/audio/a.mp3"_qs);
        QCOMPARE(member(first, "bytes").get<qint64>(),
                 QFileInfo(QStringLiteral(MP3_SEED_DIR "/cbr-info.mp3")).size());
        // espeak-ng's 0.70 s, padded by the encoder to whole frames.
        const qint64 ms = member(first, "duration_ms").get<qint64>();
        QVERIFY2(ms >= 690 && ms <= 900, qPrintable(QString::number(ms)));
        QCOMPARE(jsonText(member(lessons[1], "lesson_id")), u"b"_qs);
    }

    void audioManifestWantsHttps() {
        QTemporaryDir dir;
        const Run run = coursetool(
            {u"audio-manifest"_qs, fixture("clean"), dir.path(), u"http://media.example.org/"_qs});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(u"BASE_URL must be an https:// address"_qs));
    }
};

QTEST_GUILESS_MAIN(CoursetoolTest)
#include "coursetool_test.moc"
