#include "data/audio_manifest.h"
#include "data/course.h"
#include "data/reader.h"
#include "data/real_img_data.h"
#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// `depth` arrays, one inside the other.
QString nested(int depth) {
    return u"["_qs.repeated(depth) + u"]"_qs.repeated(depth);
}

// What one reader made of a document: whether it kept the document, and the error it gave,
// for the readers that report one.
struct Reading {
    bool accepted = false;
    QString error;
};

// Each reader gets a document that nests `depth` levels in all, the deepest part in a place
// the reader keeps.
Reading readCourse(int depth) {
    const auto eras =
        CourseData::parse(u"[{\"id\":\"e\",\"lessons\":[{\"id\":\"l\",\"sections\":"_qs +
                          nested(depth - 4) + u"}]}]"_qs);
    return {eras && CourseData::flat(eras.value()).size() == 1, eras ? QString() : eras.error()};
}

Reading readScriptLiteral(int depth) {
    const QString script =
        u"var QUORIN_QUIZ = {\n  // the deep one\n  a: "_qs + nested(depth - 1) + u",\n};"_qs;
    return {TtsExtras::extractJsObject(script, u"QUORIN_QUIZ"_qs).has_value(), {}};
}

Reading readMergedLiteral(int depth) {
    Json target = Json::object();
    TtsExtras::mergeJsLiterals(u"var words = {deep: "_qs + nested(depth - 1) + u"};"_qs,
                               u"words"_qs, target);
    return {target.contains("deep"), {}};
}

Reading readArtefacts(int depth) {
    RealImgData::resetForTesting();
    RealImgData::loadFromString(
        u"var QUORIN_REALIMG_DATA = {objects: {o: {f: \"o.png\", more: "_qs + nested(depth - 3) +
        u"}}};"_qs);
    return {RealImgData::objectOf(u"o"_qs).has_value(), {}};
}

Reading readManifest(int depth) {
    const auto entries =
        parseAudioManifest(u"{\"lessons\":[{\"lesson_id\":\"l\",\"file\":\"l.mp3\",\"more\":"_qs +
                           nested(depth - 3) + u"}]}"_qs);
    return {entries && entries.value().size() == 1, entries ? QString() : entries.error()};
}

Reading readPreferences(int depth) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"preferences.json"_qs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the preferences fixture");
    file.write(
        (u"{\"reader_theme\":\"night\",\"more\":"_qs + nested(depth - 1) + u"}"_qs).toUtf8());
    file.close();
    const JsonFilePreferences store(path);
    // A refused file is kept aside for inspection, as any damaged one.
    return {store.value(u"reader_theme"_qs).has_value() && !QFile::exists(path + u".damaged"_qs),
            {}};
}

using Reader = Reading (*)(int depth);

} // namespace

Q_DECLARE_METATYPE(Reader)

class NestingBoundTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TtsExtras::resetForTesting(); }

    void everyReaderRefusesDeeperThan64_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error"); // how the error begins, for readers that give one

        const struct {
            const char* name;
            Reader reader;
            const char* tooDeep; // the error at the bracket one level too deep
        } readers[] = {
            {"course data", readCourse,
             "parse error at line 1, column 104: arrays and objects "
             "nested deeper than 64 levels"},
            {"script literal", readScriptLiteral, ""},
            {"merged script literal", readMergedLiteral, ""},
            {"artefact data", readArtefacts, ""},
            {"recording manifest", readManifest,
             "parse error at line 1, column 113: arrays and "
             "objects nested deeper than 64 levels"},
            {"preferences", readPreferences, ""},
        };
        for (const auto& [name, reader, tooDeep] : readers) {
            for (const int depth : {64, 65, 100000}) {
                const bool accepted = depth <= 64;
                QTest::addRow("%s, %d levels", name, depth)
                    << reader << depth << accepted
                    << (accepted ? QString() : QString::fromUtf8(tooDeep));
            }
        }
    }

    void everyReaderRefusesDeeperThan64() {
        QFETCH(Reader, reader);
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const Reading reading = reader(depth);
        QCOMPARE(reading.accepted, accepted);
        if (!error.isEmpty())
            QVERIFY2(reading.error.startsWith(error), qPrintable(reading.error));
    }

    // The speech text walks a section recursively; every depth the decoder accepts is safe.
    void deepestAcceptedSectionIsSpoken() {
        // Five levels down to the sections, two per item list, one for the innermost list.
        const QString sections = u"["_qs + u"{\"items\":["_qs.repeated(29) + u"[\"最深处\"]"_qs +
                                 u"]}"_qs.repeated(29) + u"]"_qs;
        const auto eras = CourseData::parse(
            u"[{\"id\":\"e\",\"lessons\":[{\"id\":\"l\",\"sections\":"_qs + sections + u"}]}]"_qs);
        QVERIFY2(eras, qPrintable(eras.error()));
        QCOMPARE(CourseData::flat(eras.value()).first().ttsText(), u"最深处"_qs);
    }
};

QTEST_GUILESS_MAIN(NestingBoundTest)
#include "nesting_bound_test.moc"
