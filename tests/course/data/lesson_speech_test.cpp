#include "data/course.h"
#include "data/lesson_speech.h"
#include "data/reader.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

Lesson lessonFrom(const char* json) {
    const auto eras =
        CourseData::parse(u"[{\"id\":\"e\",\"lessons\":["_qs + QString::fromUtf8(json) + u"]}]"_qs);
    if (!eras || eras.value().first().lessons.size() != 1)
        qFatal("fixture did not give one lesson");
    return eras.value().first().lessons.first();
}

} // namespace

class LessonSpeechTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TtsExtras::resetForTesting(); }

    void bookTables() {
        QCOMPARE(speech::bibleBooks().size(), 136);
        QCOMPARE(speech::chapterNames().size(), 83);
        QCOMPARE(speech::bibleBooks().value(u"约书亚"_qs), u"约书亚记"_qs);
        QCOMPARE(speech::bibleBooks().value(u"古兰"_qs), u"古兰经"_qs);
        QVERIFY(!speech::chapterNames().contains(u"提前"_qs));
        QVERIFY(speech::chapterNames().contains(u"王上"_qs));
    }

    // Longest names first throughout, so 约翰福音 is tried before 约 and 王上 before 王.
    void namesLongestFirst_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("books") << speech::bookNames();
        QTest::newRow("chapter names") << speech::chapterNames();
    }
    void namesLongestFirst() {
        QFETCH(QStringList, names);
        for (qsizetype i = 1; i < names.size(); ++i)
            QVERIFY2(names[i - 1].size() >= names[i].size(),
                     qPrintable(names[i - 1] + u" before "_qs + names[i]));
        QVERIFY(names.indexOf(u"约翰福音"_qs) < names.indexOf(u"约"_qs) ||
                !names.contains(u"约"_qs));
    }

    // References are searched for only near colons and digits; the result must be that of
    // a plain global match and replace, on texts made to be full of near misses.
    void referencesAsAPlainGlobalMatchFindsThem() {
        const QStringList pieces =
            speech::bookNames().mid(0, 40) + speech::chapterNames().mid(0, 20) +
            QStringList{u"1"_qs,  u"23"_qs,     u"456"_qs, u"7890"_qs, u":"_qs, u"："_qs,
                        u" "_qs,  u"\u3000"_qs, u"\n"_qs,  u"，"_qs,   u","_qs, u"-"_qs,
                        u"年"_qs, u"章"_qs,     u"天"_qs,  u"字"_qs,   u"x"_qs};
        const auto plain = [](const QString& text, const QRegularExpression& pattern, auto spoken) {
            QString out;
            qsizetype done = 0;
            auto matches = pattern.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                out += QStringView(text).mid(done, match.capturedStart() - done);
                out += spoken(match);
                done = match.capturedEnd();
            }
            out += QStringView(text).mid(done);
            return out;
        };
        const QRegularExpression verses = speech::versePattern();
        const QRegularExpression chapters = speech::chapterPattern();
        QRandomGenerator random(20261215);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            for (int i = random.bounded(1, 30); i > 0; --i)
                text += pieces[random.bounded(int(pieces.size()))];
            QCOMPARE(speech::spellVerses(text), plain(text, verses, &Lesson::bibleSpoken));
            QCOMPARE(speech::spellChapters(text),
                     plain(text, chapters, [](const QRegularExpressionMatch& match) {
                         return match.captured(1) + match.captured(2) + u"章"_qs;
                     }));
        }
    }

    void cleanForSpeech_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");

        const auto row = [](const char* name, const char16_t* text, const char16_t* spoken) {
            QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(spoken);
        };
        row("verse", u"约3:16", u"约翰福音3章16节");
        row("verse range", u"创1:1-3", u"创世记1章1节至3节");
        row("verse list", u"太5:3,5,7", u"马太福音5章3节、5节、7节");
        row("verse in another chapter", u"罗8:28，9:1", u"罗马书8章28节，9章1节");
        row("full-width colon and spaces", u"赛 1 ： 1", u"以赛亚书1章1节");
        row("whole chapter", u"诗篇23", u"诗篇23章");
        row("one-character name is no chapter name", u"诗23", u"诗23");
        row("excluded chapter names", u"提前3，约一3", u"提前3，约一3");
        row("a year is no chapter", u"创世记3年", u"创世记3年");
        row("a measure word is no chapter", u"诗篇3个", u"诗篇3个");
        row("chapter name is not expanded", u"王上3", u"王上3章");
        row("number before 年 is no verse", u"太5:3，1年", u"马太福音5章3节，1年");
        row("lenticular brackets", u"【人物卡】大禹", u"人物卡大禹");
        row("tags vanish", u"<b>禹</b>治<i>水</i>", u"禹治水");
        row("upper-case tags vanish too", u"<B>禹</B>", u"禹");
        row("dashes and middle dots", u"夏—商·周/秦", u"夏，商，周，秦");
        row("full-width Latin letters", u"ＡＢ字ｚ", u"字");
        row("Latin letters and spaces", u"Yu the Great 大禹 2070", u"大禹2070");
        row("character beyond the BMP", u"甲𠀀乙", u"甲乙");
        row("parentheses with only a comma", u"甲（，）乙", u"甲乙");
        row("comma after an opening parenthesis", u"甲（，乙）", u"甲（乙）");
        row("comma before a closing parenthesis", u"甲（乙，）", u"甲（乙）");
        row("three commas", u"甲，，，乙", u"甲，乙");
        row("two full stops", u"甲。。乙", u"甲。乙");
        row("comma before a full stop", u"甲，。乙", u"甲。乙");
        row("line start and end", u"，。开头，\n结尾。\n  \n，", u"开头\n结尾。");
        row("ideographic space trimmed", u"\u3000甲\u3000", u"甲");
    }

    void cleanForSpeech() {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(speech::cleanForSpeech(text), spoken);
    }

    void ttsText_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("spoken");

        const auto row = [](const char* name, const char* lesson, const char16_t* spoken) {
            QTest::newRow(name) << QString::fromUtf8(lesson) << QString::fromUtf16(spoken);
        };
        row("classic with source", R"({"classic":{"src":"《尚书·禹贡》","zh":"禹敷土。"}})",
            u"原典。《尚书，禹贡》。禹敷土。");
        row("classic through its English", R"({"classic":{"zh":" ","en":"Chapter 3, verse 1."}})",
            u"原典。3,1.");
        row("classic without source, from general keys",
            R"({"classic":{"src":" ","t":"学而时习之","q":"不亦说乎？"}})",
            u"原典。学而时习之，不亦说乎？");
        row("empty lesson", "{}", u"");
        row("sections by type",
            R"({"sections":[
                {"t":"第一段<b>重点</b>。"},
                {"type":"think","t":" "},
                {"type":"think","q":{"en":"Why?"},"hint":{"zh":"想想水。"}},
                {"type":"parent","t":"家长读。"},
                {"type":"west"},
                {"type":"west","t":"不读这段","items":[{"era":"前1200年","name":"摩西","text":"出3:14"},{"era":" "},"x"]},
                {"type":"vocab","items":[["疏导","shū dǎo：开通"],"单词"]},
                {"type":"compare","head":["甲","乙"],"rows":[["一","二"]]},
                "not an object"
            ]})",
            u"第一段重点。\n想一想。?，想想水。\n家长手记。家长读。\n同时期的西方\n"
            u"同时期的西方。前1200年，摩西，出埃及记3章14节\n疏导，：开通，单词\n甲，乙，一，二");
    }

    void ttsText() {
        QFETCH(QString, lesson);
        QFETCH(QString, spoken);
        QCOMPARE(lessonFrom(lesson.toUtf8().constData()).ttsText(), spoken);
    }

    void extrasAreSpokenInOrder() {
        TtsExtras::loadFromStrings(
            QStringLiteral(R"(var QUORIN_ZI_THEME = { l: "禹" };
                var QUORIN_ZI_WORDS = { "禹": { word: "禹", py: "yǔ", font: ["金文：虫形", 3], glyph: " ",
                  meaning: "人名。", history: 5, archaeo: "遂公盨。" } };)"),
            QStringLiteral(
                R"(var QUORIN_WORLD = { l: [ { t: "前2000年", c: "治水", w: [ { r: "埃及", w: "中王国" }, { r: " " } ] }, "x" ] };)"),
            QStringLiteral(
                R"(var QUORIN_QUIZ = { l: [ { q: "谁治水？", opts: ["禹", " ", 3] }, { q: " " } ] };)"));
        const Lesson lesson = lessonFrom(R"({"id":"l","sections":[{"t":"正文"}]})");
        QCOMPARE(lesson.ttsText(),
                 u"一字一世界，本课主题字禹。字形，金文：虫形，3。人名。考古注，遂公盨。\n"
                 u"正文\n"
                 u"全人类对照，同一个时代，全世界的人。时代，前2000年。中国，治水。埃及，中王国\n"
                 u"课后小测。第一题，谁治水？，选项，禹。第二题"_qs);
    }

    void quizNumbersPastTen() {
        QString questions;
        for (int i = 1; i <= 11; ++i)
            questions += QStringLiteral("{ q: \"问%1\" },").arg(i);
        TtsExtras::loadFromStrings(std::nullopt, std::nullopt,
                                   u"var QUORIN_QUIZ = { l: ["_qs + questions + u"] };"_qs);
        const QString quiz = *lessonFrom(R"({"id":"l"})").quizText();
        QVERIFY2(quiz.contains(u"第十题，问10。第11题，问11"_qs), qPrintable(quiz));
        QVERIFY(!lessonFrom(R"({"id":"other"})").quizText());
        QVERIFY(!lessonFrom(R"({"id":"l"})").worldText());
    }
};

QTEST_GUILESS_MAIN(LessonSpeechTest)
#include "lesson_speech_test.moc"
