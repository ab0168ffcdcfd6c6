#include "data/course.h"
#include "data/reader.h"
#include "data/real_img_data.h"
#include "lesson/native_reader_model.h"
#include "lesson/reader_native.h"
#include "platform/platform.h"

#include "test_assets.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

Json section(const char* json) {
    return parseJson(QString::fromUtf8(json)).value();
}

QString piecesText(const QList<TextPiece>& pieces) {
    QStringList parts;
    for (const TextPiece& piece : pieces)
        parts.append(piece.bold ? u"["_qs + piece.text + u"]"_qs : piece.text);
    return parts.join(u'|');
}

Lesson lessonFrom(const char* json) {
    return CourseData::parse(u"[{\"id\":\"e\",\"lessons\":["_qs + QString::fromUtf8(json) +
                             u"]}]"_qs)
        .value()
        .first()
        .lessons.first();
}

} // namespace

class ReaderNativeTest : public QObject {
    Q_OBJECT

private slots:
    void dispatch_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("drawsNothing");

        const auto row = [](const char* name, const char* json, SectionKind kind, bool nothing) {
            QTest::newRow(name) << QString::fromUtf8(json) << int(kind) << nothing;
        };
        row("missing type is a paragraph", R"({"t":"文"})", SectionKind::Paragraph, false);
        row("capitalised type is a paragraph", R"({"type":"Think","t":"文"})",
            SectionKind::Paragraph, false);
        row("unknown type is a paragraph", R"({"type":"quote","t":"文"})", SectionKind::Paragraph,
            false);
        row("number type is a paragraph", R"({"type":3,"t":"文"})", SectionKind::Paragraph, false);
        row("empty paragraph", R"({"type":"p","t":""})", SectionKind::Paragraph, true);
        row("label", R"({"type":"label","t":"记住"})", SectionKind::Label, false);
        row("empty subhead", R"({"type":"subhead"})", SectionKind::Subhead, true);
        row("think through q", R"({"type":"think","q":{"en":"Why?"}})", SectionKind::Think, false);
        row("think without question", R"({"type":"think","hint":"提示"})", SectionKind::Think,
            true);
        row("parent", R"({"type":"parent","t":{"zh":"家长"}})", SectionKind::Parent, false);
        row("compare with rows only", R"({"type":"compare","rows":[["a"]]})", SectionKind::Compare,
            false);
        row("empty compare", R"({"type":"compare","head":[],"rows":[]})", SectionKind::Compare,
            true);
        row("vocab", R"({"type":"vocab","items":[["词"]]})", SectionKind::Vocab, false);
        row("vocab without items", R"({"type":"vocab","items":[]})", SectionKind::Vocab, true);
        row("west with only t", R"({"type":"west","t":"罗马"})", SectionKind::West, false);
        row("west with only items", R"({"type":"west","items":[{"name":"x"}]})", SectionKind::West,
            true);
    }

    void dispatch() {
        QFETCH(QString, json);
        const Json value = parseJson(json).value();
        QTEST(int(sectionKindOf(value)), "kind");
        QTEST(drawsNothing(value), "drawsNothing");
    }

    void markupPieces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("baseBold");
        QTest::addColumn<QString>("pieces"); // bold pieces in brackets
        QTest::newRow("bold in the middle") << "甲<b>乙</b>丙" << false << "甲|[乙]|丙";
        QTest::newRow("other tags removed") << "<i>甲</i><span>乙</span>" << false << "甲乙";
        QTest::newRow("upper-case tags are not bold") << "<B>甲</B>乙" << false << "甲乙";
        QTest::newRow("opening tag without a close") << "甲<b>乙" << false << "甲乙";
        QTest::newRow("bold across a line break") << "<b>甲\n乙</b>" << false << "[甲\n乙]";
        QTest::newRow("shortest bold runs") << "<b>甲</b>和<b>乙</b>" << false << "[甲]|和|[乙]";
        QTest::newRow("tags inside bold removed") << "<b>甲<i>乙</i></b>" << false << "[甲乙]";
        QTest::newRow("empty text is one piece") << "" << true << "[]";
        QTest::newRow("base bold for plain pieces") << "甲<b>乙</b>" << true << "[甲]|[乙]";
    }

    void markupPieces() {
        QFETCH(QString, text);
        QFETCH(bool, baseBold);
        QTEST(piecesText(::markupPieces(text, baseBold)), "pieces");
    }

    void markupHtml_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("escaped, bold, line break")
            << u"a<b>&</b>\nc < d"_qs << u"a<b>&amp;</b><br>c &lt; d"_qs;
        QTest::newRow("single spaces stay breakable") << u"甲 乙 丙"_qs << u"甲 乙 丙"_qs;
        QTest::newRow("a run keeps one breakable space")
            << u"甲   乙"_qs << u"甲 &nbsp;&nbsp;乙"_qs;
        QTest::newRow("spaces at the start of the text") << u"  甲"_qs << u"&nbsp;&nbsp;甲"_qs;
        QTest::newRow("spaces at the start of a line")
            << u"甲\n  乙"_qs << u"甲<br>&nbsp;&nbsp;乙"_qs;
        QTest::newRow("ideographic spaces by number")
            << u"\u3000\u3000甲"_qs << u"&#12288;&#12288;甲"_qs;
        QTest::newRow("a run across a bold run") << u"甲 <b> 乙</b>"_qs << u"甲 <b>&nbsp;乙</b>"_qs;
        QTest::newRow("a space after a bold run") << u"<b>甲</b> 乙"_qs << u"<b>甲</b> 乙"_qs;
    }

    void markupHtml() {
        QFETCH(QString, text);
        QTEST(::markupHtml(text), "html");
    }

    void tableColumns_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("heading sets the count")
            << R"({"head":["a","b"],"rows":[["1","2","3"]]})" << 2 << 1;
        QTest::newRow("empty heading, rows of three")
            << R"({"head":[],"rows":[["1","2","3"]]})" << 3 << 1;
        QTest::newRow("first row not an array") << R"({"rows":["x",["1","2"]]})" << 1 << 2;
        QTest::newRow("nothing") << R"({"head":"x"})" << 1 << 0;
    }

    void tableColumns() {
        QFETCH(QString, json);
        const BodyTable table = bodyTable(parseJson(json).value());
        QTEST(table.columnCount, "columns");
        QTEST(int(table.rows.size()), "rows");
    }

    void compareSharesAndPadding() {
        const QVariantMap item = NativeReaderModel::sectionItem(
            lessonFrom(
                R"({"sections":[{"type":"compare","head":[],"rows":[["1","2","3"],["4"]]}]})"),
            0);
        const QVariantMap table = item.value(u"table"_qs).toMap();
        QCOMPARE(table.value(u"shares"_qs).toList(), QVariantList({1.0, 2.2, 2.2}));
        QCOMPARE(table.value(u"cells"_qs).toList().size(), 6); // the short row padded
    }

    void sectionTexts() {
        const Lesson lesson = lessonFrom(R"({"sections":[
            {"type":"think","t":"","q":{"en":"Why?"},"hint":""},
            {"type":"think","q":"问？","hint":{"zh":"想"}},
            {"type":"vocab","items":[["词"],["字","zì：字"],"单",[]]}
        ]})");
        QCOMPARE(thinkQuestion(lesson.sections.at(0)), u"Why?"_qs);
        QCOMPARE(thinkHint(lesson.sections.at(0)), QString());
        QCOMPARE(thinkQuestion(lesson.sections.at(1)), u"问？"_qs);
        QCOMPARE(thinkHint(lesson.sections.at(1)), u"想"_qs);
        QCOMPARE(vocabLines(lesson.sections.at(2)),
                 QStringList({u"词 · "_qs, u"字 · zì：字"_qs, u"单"_qs, u" · "_qs}));
    }

    void titleBlock_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tagLine");
        QTest::newRow("title and tag") << R"({"title":{"zh":"题"},"tag":{"zh":"人物"}})"
                                       << "题"
                                       << "课程标签 · 人物";
        QTest::newRow("empty title falls back to the name")
            << R"({"title":{"zh":""},"name":{"zh":"名"}})"
            << "名"
            << "";
    }

    void titleBlock() {
        QFETCH(QString, json);
        const QVariantMap item =
            NativeReaderModel::titleItem(lessonFrom(json.toUtf8().constData()));
        QTEST(item.value(u"title"_qs).toString(), "title");
        QTEST(item.value(u"tagLine"_qs).toString(), "tagLine");
    }

    void insets_data() {
        QTest::addColumn<QString>("lessonId");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("expected"); // image|caption|why|note, or "none"
        QTest::newRow("first section") << "l" << 0 << "assets/reader/img/ding.svg|鼎|看这段|示意图";
        QTest::newRow("sec written 3.0 matches 3")
            << "l" << 3 << "assets/reader/img/ding.svg|鼎||示意图";
        QTest::newRow("sec as a string matches nothing") << "l" << 4 << "none";
        // The caption comes from the name when cap is null; the first inset of a section wins.
        QTest::newRow("only the first inset of a section")
            << "l" << 1 << "assets/reader/img/slip.svg|竹简||";
        QTest::newRow("empty cap stays empty") << "l" << 2 << "assets/reader/img/bi.svg|||";
        QTest::newRow("object without f") << "l" << 5 << "none";
        QTest::newRow("unknown ref") << "l" << 6 << "none";
        QTest::newRow("insets not an array") << "m" << 0 << "none";
        QTest::newRow("unknown lesson") << "x" << 0 << "none";
    }

    void insets() {
        QFETCH(QString, lessonId);
        QFETCH(int, section);
        RealImgData::resetForTesting();
        RealImgData::loadFromString(QStringLiteral(R"(var QUORIN_REALIMG_DATA = {
            objects: {
                ding: { f: "ding.svg", cap: "鼎", name: "大鼎", note: "示意图" },
                slip: { f: "slip.svg", name: "竹简" , cap: null },
                bi: { f: "bi.svg", cap: "", name: "玉璧" },
                blank: { cap: "无图" },
            },
            insets: {
                l: [ { sec: 0, ref: "ding", why: "看这段" }, { sec: 1, ref: "slip" }, { sec: 1, ref: "ding" },
                     { sec: 2, ref: "bi" }, { sec: 3.0, ref: "ding" }, { sec: "4", ref: "ding" },
                     { sec: 5, ref: "blank" }, { sec: 6, ref: "nothing" }, "not an inset" ],
                m: { sec: 0, ref: "ding" },
            },
        };)"));
        const auto inset = findInset(lessonId, section);
        const QString actual =
            inset
                ? QStringList{inset->imagePath, inset->caption, inset->why, inset->note}.join(u'|')
                : u"none"_qs;
        QTEST(actual, "expected");
    }

    void characterBlock() {
        TtsExtras::resetForTesting();
        TtsExtras::loadFromStrings(QStringLiteral(R"(
            var QUORIN_ZI_THEME = { a: "州", b: "水" };
            var QUORIN_ZI_WORDS = {
              "州": { word: "州", py: "", font: [], glyph: "象形", meaning: "", history: 5, archaeo: "盨" },
              "水": { word: "水", py: "shuǐ", font: ["甲骨文：水流", 7] } };)"),
                                   std::nullopt, std::nullopt);
        const QVariantMap a = NativeReaderModel::ziItem(lessonFrom(R"({"id":"a"})"));
        QCOMPARE(a.value(u"heading"_qs).toString(), u"一字一世界 · 本课主题字"_qs);
        QCOMPARE(a.value(u"forms"_qs).toStringList(), QStringList());
        QCOMPARE(a.value(u"texts"_qs).toStringList(), QStringList({u"象形"_qs, u"盨"_qs}));
        const QVariantMap b = NativeReaderModel::ziItem(lessonFrom(R"({"id":"b"})"));
        QCOMPARE(b.value(u"heading"_qs).toString(), u"一字一世界 · 本课主题字 shuǐ"_qs);
        QCOMPARE(b.value(u"forms"_qs).toStringList(), QStringList({u"甲骨文：水流"_qs, u"7"_qs}));
        QVERIFY(NativeReaderModel::ziItem(lessonFrom(R"({"id":"none"})")).isEmpty());
    }

    void modelRedrawsTheOpenLessonWhenTheArtefactsArrive() {
        QTemporaryDir dir;
        const QString asset = dir.filePath(u"assets/reader/realimg-data.js"_qs);
        QVERIFY(QDir().mkpath(QFileInfo(asset).absolutePath()));
        QFile file(asset);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(var QUORIN_REALIMG_DATA = {
            objects: { ding: { f: "ding.svg", cap: "鼎", note: "示意图" } },
            insets: { a: [ { sec: 1, ref: "ding", why: "看这段" } ] } };)");
        file.close();
        const auto assets = std::make_shared<CountingAssets>(dir.path());
        Platform::setAssets(assets);
        RealImgData::resetForTesting();

        const auto eras = std::make_shared<const Eras>(
            CourseData::parse(
                uR"([{"id":"e","lessons":[{"id":"a","sections":[{"t":"一"},{"t":"二"}]}]}])"_qs)
                .value());
        const QVariant lesson =
            QVariant::fromValue(LessonHandle(eras, &eras->first().lessons.first()));
        const auto insetCaption = [](const NativeReaderModel& model, int row) {
            return model.data(model.index(row), NativeReaderModel::ItemRole)
                .toMap()
                .value(u"inset"_qs)
                .toMap()
                .value(u"caption"_qs);
        };

        NativeReaderModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLesson(lesson);
        // Drawn at once, without insets: the artefact data is still on its way.
        QVERIFY(!insetCaption(model, 2).isValid());
        QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(redrawn.wait());
        QCOMPARE(redrawn.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(redrawn.first().at(1).toModelIndex().row(), model.rowCount() - 1);
        QCOMPARE(insetCaption(model, 2).toString(), u"鼎"_qs); // under the second section
        QVERIFY(!insetCaption(model, 1).isValid());

        // A body opened later has its insets from the start, from the same single read.
        NativeReaderModel later;
        later.setLesson(lesson);
        QCOMPARE(insetCaption(later, 2).toString(), u"鼎"_qs);
        QCOMPARE(assets->reads(u"assets/reader/realimg-data.js"_qs), 1);
    }

    void modelHasTitleSectionsAndCharacterBlock() {
        NativeReaderModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto eras = std::make_shared<const Eras>(
            CourseData::parse(
                uR"([{"id":"e","lessons":[{"id":"a","sections":[{"t":"一"},{"t":"二"}]},{"id":"b"}]}])"_qs)
                .value());
        model.setLesson(QVariant::fromValue(LessonHandle(eras, &eras->first().lessons.first())));
        QStringList kinds;
        for (int row = 0; row < model.rowCount(); ++row)
            kinds.append(model.data(model.index(row), NativeReaderModel::KindRole).toString());
        QCOMPARE(kinds, QStringList({u"title"_qs, u"section"_qs, u"section"_qs, u"zi"_qs}));
        model.setLesson(QVariant::fromValue(LessonHandle(eras, &eras->first().lessons.last())));
        QCOMPARE(model.rowCount(), 2); // no sections: title and character block only
    }

    void modelShowsClassicWorldAndQuizOnlyWhenThere_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QStringList>("kinds");
        const QString all = u"title classic section world quiz zi"_qs;
        QTest::newRow("everything") << u"a"_qs << all.split(u' ');
        QTest::newRow("nothing extra") << u"b"_qs << u"title section zi"_qs.split(u' ');
        // A damaged table entry, a blank passage, rows and questions with nothing to show.
        QTest::newRow("damaged") << u"c"_qs << u"title section zi"_qs.split(u' ');
    }

    void modelShowsClassicWorldAndQuizOnlyWhenThere() {
        QFETCH(QString, lesson);
        QFETCH(QStringList, kinds);
        TtsExtras::resetForTesting();
        TtsExtras::loadFromStrings(std::nullopt, uR"(var QUORIN_WORLD = {
              a: [ { t: " 约公元前1000年 ", c: "周朝", w: [ { r: "埃及", w: "新王国" }, { r: "" }, 7 ] },
                   { t: "" }, "row" ],
              c: [ { t: " ", w: [] } ] };)"_qs,
                                   uR"(var QUORIN_QUIZ = { a: [ { q: "问", opts: ["甲"], a: 0 } ],
              c: { q: "不是列表" } };)"_qs);
        const auto eras = std::make_shared<const Eras>(CourseData::parse(uR"([{"id":"e","lessons":[
                {"id":"a","classic":{"src":" 《史记》 ","zh":"<b>禹</b>敷土。"},"sections":[{"t":"一"}]},
                {"id":"b","sections":[{"t":"一"}]},
                {"id":"c","classic":{"src":"《书》","zh":"  "},"sections":[{"t":"一"}]}]}])"_qs)
                                                           .value());
        const auto& lessons = eras->first().lessons;
        const auto found = std::find_if(lessons.begin(), lessons.end(),
                                        [&](const Lesson& l) { return l.id == lesson; });
        NativeReaderModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLesson(QVariant::fromValue(LessonHandle(eras, &*found)));
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.data(model.index(row), NativeReaderModel::KindRole).toString());
        QCOMPARE(shown, kinds);
        if (lesson == u"a"_qs) {
            const QVariantMap classic =
                model.data(model.index(1), NativeReaderModel::ItemRole).toMap();
            QCOMPARE(classic.value(u"html"_qs).toString(), u"<b>禹</b>敷土。"_qs);
            QCOMPARE(classic.value(u"source"_qs).toString(), u"——《史记》"_qs);
            const QVariantList rows = model.data(model.index(3), NativeReaderModel::ItemRole)
                                          .toMap()
                                          .value(u"rows"_qs)
                                          .toList();
            QCOMPARE(rows.size(), 1);
            const QVariantMap row = rows.first().toMap();
            QCOMPARE(row.value(u"period"_qs).toString(), u"约公元前1000年"_qs);
            QCOMPARE(row.value(u"china"_qs).toString(), u"周朝"_qs);
            QCOMPARE(row.value(u"regions"_qs).toList().size(), 1);
            QCOMPARE(
                row.value(u"regions"_qs).toList().first().toMap().value(u"event"_qs).toString(),
                u"新王国"_qs);
        }
        TtsExtras::resetForTesting();
    }
};

QTEST_MAIN(ReaderNativeTest)
#include "reader_native_test.moc"
