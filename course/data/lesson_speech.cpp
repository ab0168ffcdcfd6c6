// Lesson::ttsText and its helpers: the lesson turned into lines of plain Chinese text,
// with spoken headings, markup removed and Bible references spelled out.

#include "data/lesson_speech.h"

#include "base/ecma_regex.h"
#include "data/course.h"
#include "data/reader.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

const QString kComma = QStringLiteral("，");
const QString kFullStop = QStringLiteral("。");

QString joinNonEmpty(const QStringList& pieces, const QString& separator) {
    QStringList kept;
    for (const QString& piece : pieces) {
        if (!piece.isEmpty())
            kept.append(piece);
    }
    return kept.join(separator);
}

// The trimmed value when it is a string with something in it, else empty.
QString nonBlank(const Json& value) {
    return isNonBlankString(value) ? trimText(jsonText(value)) : QString();
}

QString quizNumber(int number) {
    static const QString kDigits = QStringLiteral("一二三四五六七八九十");
    return number >= 1 && number <= 10 ? QString(kDigits.at(number - 1)) : QString::number(number);
}

// The value's entries for the given keys, as one piece when any has text.
QString joinedFields(const Json& object, std::initializer_list<const char*> keys) {
    QStringList parts;
    for (const char* key : keys)
        parts.append(nonBlank(member(object, key)));
    return joinNonEmpty(parts, kComma);
}

// The lesson's non-empty list in a per-lesson table, or null.
const Json* lessonEntries(const std::optional<Json>& table, const QString& lessonId) {
    if (!table)
        return nullptr;
    const Json& entries = member(*table, toStd(lessonId).c_str());
    return entries.is_array() && !entries.empty() ? &entries : nullptr;
}

} // namespace

// Recurses once per level; the decoder refuses documents nested deeper than kMaxJsonDepth,
// so the recursion stays shallow.
QString Lesson::collectText(const Json& value) {
    if (value.is_string())
        return jsonText(value);
    if (value.is_array()) {
        QStringList pieces;
        for (const Json& item : value)
            pieces.append(collectText(item));
        return joinNonEmpty(pieces, kComma);
    }
    if (!value.is_object())
        return {};
    const Json& zh = member(value, "zh");
    const Json& en = member(value, "en");
    if (zh.is_string() || en.is_string()) {
        if (isNonBlankString(zh))
            return trimText(jsonText(zh));
        return en.is_string() ? trimText(jsonText(en)) : QString();
    }
    QStringList pieces;
    for (const char* key : {"t", "title", "text", "desc", "cn", "tr", "q", "hint", "head"}) {
        const Json& field = member(value, key);
        if (!field.is_null())
            pieces.append(collectText(field));
    }
    for (const char* key : {"items", "rows", "opts", "ls"}) {
        const Json& field = member(value, key);
        if (field.is_array())
            pieces.append(collectText(field));
    }
    return joinNonEmpty(pieces, kComma);
}

std::optional<Json> Lesson::ziEntry() const {
    return TtsExtras::ziForLesson(id);
}

QString Lesson::ziText(const Json& entry) {
    QStringList pieces{QStringLiteral("一字一世界，本课主题字") + jsonText(member(entry, "word"))};
    const Json& font = member(entry, "font");
    if (font.is_array() && !font.empty()) {
        QStringList forms;
        for (const Json& form : font)
            forms.append(jsonText(form));
        pieces.append(QStringLiteral("字形，") + forms.join(kComma));
    }
    for (const char* key : {"glyph", "meaning", "history"}) {
        if (const QString text = nonBlank(member(entry, key)); !text.isEmpty())
            pieces.append(text);
    }
    if (const QString note = nonBlank(member(entry, "archaeo")); !note.isEmpty())
        pieces.append(QStringLiteral("考古注，") + note);
    return pieces.join(kFullStop);
}

QString Lesson::westText(const Json& section) {
    QStringList pieces{QStringLiteral("同时期的西方")};
    const Json& items = member(section, "items");
    if (items.is_array()) {
        for (const Json& item : items) {
            if (!item.is_object())
                continue;
            if (const QString piece = joinedFields(item, {"era", "name", "text"}); !piece.isEmpty())
                pieces.append(piece);
        }
    }
    return pieces.join(kFullStop);
}

namespace speech {

QList<QStringList> worldRowPieces(const Json& entries) {
    QList<QStringList> rows;
    for (const Json& entry : entries) {
        if (!entry.is_object())
            continue;
        QStringList pieces;
        if (const QString time = nonBlank(member(entry, "t")); !time.isEmpty())
            pieces.append(QStringLiteral("时代，") + time);
        if (const QString china = nonBlank(member(entry, "c")); !china.isEmpty())
            pieces.append(QStringLiteral("中国，") + china);
        if (const Json& world = member(entry, "w"); world.is_array()) {
            for (const Json& place : world) {
                if (!place.is_object())
                    continue;
                if (const QString piece = joinedFields(place, {"r", "w"}); !piece.isEmpty())
                    pieces.append(piece);
            }
        }
        rows.append(pieces);
    }
    return rows;
}

QStringList quizQuestionPieces(const Json& questions) {
    QStringList pieces;
    int number = 0;
    for (const Json& question : questions) {
        if (!question.is_object())
            continue;
        QStringList parts{u"第"_qs + quizNumber(++number) + u"题"_qs};
        if (const QString text = nonBlank(member(question, "q")); !text.isEmpty())
            parts.append(text);
        const Json& options = member(question, "opts");
        if (options.is_array()) {
            QStringList kept;
            for (const Json& option : options) {
                const QString text = option.is_string() ? trimText(jsonText(option)) : QString();
                if (!text.isEmpty())
                    kept.append(text);
            }
            if (!kept.isEmpty())
                parts.append(QStringLiteral("选项，") + kept.join(kComma));
        }
        pieces.append(parts.join(kComma));
    }
    return pieces;
}

} // namespace speech

std::optional<QString> Lesson::worldText() const {
    const Json* entries = lessonEntries(TtsExtras::worldTable(), id);
    if (!entries)
        return std::nullopt;
    QStringList pieces{speech::worldHeading()};
    for (const QStringList& row : speech::worldRowPieces(*entries))
        pieces.append(row);
    return pieces.join(kFullStop);
}

std::optional<QString> Lesson::quizText() const {
    const Json* questions = lessonEntries(TtsExtras::quizTable(), id);
    if (!questions)
        return std::nullopt;
    QStringList pieces{speech::quizHeading()};
    pieces.append(speech::quizQuestionPieces(*questions));
    return pieces.join(kFullStop);
}

QString Lesson::bibleSpoken(const QRegularExpressionMatch& match) {
    const QString written = match.captured(1);
    QString spoken = speech::bibleBooks().value(written, written) + match.captured(2) + u"章"_qs +
                     match.captured(3) + u"节"_qs;
    if (const QString last = match.captured(4); !last.isEmpty())
        spoken += u"至"_qs + last + u"节"_qs;
    static const QRegularExpression listSeparator(QStringLiteral("[，,]"));
    static const QRegularExpression chapterMark(QStringLiteral("[:：]"));
    for (const QString& raw : match.captured(5).split(listSeparator)) {
        const QString part = trimText(raw);
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(chapterMark);
        if (colon >= 0)
            spoken += kComma + trimText(part.left(colon)) + u"章"_qs +
                      trimText(part.mid(colon + 1)) + u"节"_qs;
        else
            spoken += u"、"_qs + part + u"节"_qs;
    }
    return spoken;
}

QString Lesson::ttsText() const {
    QString buffer;
    const auto add = [&buffer](const QString& passage) { buffer += passage + u'\n'; };

    if (classic.is_object()) {
        const QString body = trimText(collectText(classic));
        if (!body.isEmpty()) {
            const Json& source = member(classic, "src");
            const QString src = source.is_string() ? trimText(jsonText(source)) : QString();
            add(src.isEmpty() ? u"原典。"_qs + body : u"原典。"_qs + src + kFullStop + body);
        }
    }
    if (const auto entry = ziEntry())
        add(ziText(*entry));
    for (const Json& section : sections) {
        if (!section.is_object())
            continue;
        const Json& type = member(section, "type");
        const QString kind = type.is_string() ? jsonText(type) : QString();
        const QString text = trimText(collectText(section));
        if (kind == u"west"_qs) {
            if (const QString west = westText(section); !west.isEmpty())
                add(west);
        } else if (!text.isEmpty()) {
            if (kind == u"think"_qs)
                add(u"想一想。"_qs + text);
            else if (kind == u"parent"_qs)
                add(u"家长手记。"_qs + text);
            else
                add(text);
        }
    }
    if (const auto world = worldText())
        add(*world);
    if (const auto quiz = quizText())
        add(*quiz);
    return speech::cleanForSpeech(buffer);
}

namespace speech {

QRegularExpression versePattern() {
    return ecma::regex(
        u"("_qs + bookNames().join(u'|') +
        uR"()\s*(\d{1,3})\s*[:：]\s*(\d{1,3})(?:\s*[-\u2013\u2014~]\s*(\d{1,3}))?((?:\s*[，,]\s*\d{1,3}(?!\s*[年月日世纪万千])(?:\s*[:：]\s*\d{1,3})?)*))"_qs);
}

QRegularExpression chapterPattern() {
    return ecma::regex(
        u"("_qs + chapterNames().join(u'|') +
        uR"()\s*(\d{1,3})(?!\s*[:：\d章篇])(?!\s*(?:分钟|小时|秒钟|天|日|周|月|年|世纪|年代|倍|成|折|度|米|厘米|公里|里|亩|斤|两|元|块|钱|个|人|位|名|次|种|类|条|件|套|部|首|支|根|片|张|台|辆|架|艘|座|户|口|点|余|左右|上下|来|许|多)))"_qs);
}

namespace {

CleanupRule rule(const QString& pattern, const QString& with) {
    return {ecma::regex(pattern), with};
}

} // namespace

// Steps before and after the Bible references, each applied to every match in turn.
const std::vector<CleanupRule>& markupRules() {
    static const std::vector<CleanupRule> rules = {
        rule(uR"(<[^>]*>)"_qs, {}),
        rule(uR"(【([^】]+)】)"_qs, uR"(\1)"_qs),
    };
    return rules;
}

const std::vector<CleanupRule>& punctuationRules() {
    static const std::vector<CleanupRule> rules = {
        rule(uR"([\u2014\u2013\u002d\u00b7\u002f\u007c\u2500\u2501\u2550]+)"_qs, u"，"_qs),
        rule(uR"([\uff21-\uff3a\uff41-\uff5a])"_qs, {}),
        rule(
            uR"([^0-9\n\t\u3000-\u303f\u4e00-\u9fff\u3400-\u4dbf\uff00-\uffef\u201c\u201d\u2018\u2019\u2026\u002e\u002c\u003f\u0021\u003a\u003b\u0028\u0029\u0027\u0022])"_qs,
            {}),
        rule(uR"([ \t\u00a0]+)"_qs, {}),
        rule(uR"([（(][\s，,、；：!?．.]*[）)])"_qs, {}),
        rule(uR"([（(][，,、；：!?．.]+)"_qs, u"（"_qs),
        rule(uR"([，,、；：!?．.]+[）)])"_qs, u"）"_qs),
        rule(uR"([，,]{2,})"_qs, u"，"_qs),
        rule(uR"([。.]{2,})"_qs, u"。"_qs),
        rule(uR"([，,、；：;:](?=[。.！!？?；;]))"_qs, {}),
    };
    return rules;
}

namespace {

void apply(QString& text, const std::vector<CleanupRule>& rules) {
    for (const CleanupRule& replacement : rules)
        text.replace(replacement.pattern, replacement.with);
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A possible white-space character of ECMAScript's \s, or more; used only to widen a search.
bool maybeSpace(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}

// The names a pattern opens with, for looking up the text just before a number.
class NameSet {
public:
    explicit NameSet(const QStringList& names) // the list must outlive the set
    {
        for (const QString& name : names) {
            m_names.insert(std::u16string_view(QStringView(name).utf16(), name.size()));
            if (std::find(m_lengths.begin(), m_lengths.end(), name.size()) == m_lengths.end())
                m_lengths.push_back(name.size());
        }
    }
    // Appends the start of every name that ends at `end`.
    void startsEndingAt(const QString& text, qsizetype end, std::vector<qsizetype>& starts) const {
        for (const qsizetype length : m_lengths) {
            if (length <= end && m_names.contains(std::u16string_view(
                                     QStringView(text).utf16() + end - length, length)))
                starts.push_back(end - length);
        }
    }

private:
    std::unordered_set<std::u16string_view> m_names;
    std::vector<qsizetype> m_lengths;
};

// The matches of a pattern that opens with one of `names` followed by spaces and digits, in
// the order and with the results of globalMatch. Trying a hundred names at every position
// is slow, so the pattern is tried only where one of the names ends just before a run of
// spaces and digits that reaches an anchor (a colon, the first digit of a number).
template <typename IsAnchor>
QList<QRegularExpressionMatch> matchesAfterNames(const QString& text,
                                                 const QRegularExpression& pattern,
                                                 const NameSet& names, IsAnchor isAnchor) {
    std::vector<qsizetype> starts;
    for (qsizetype anchor = 0; anchor < text.size(); ++anchor) {
        if (!isAnchor(text, anchor))
            continue;
        qsizetype runStart = anchor;
        while (runStart > 0 && (maybeSpace(text[runStart - 1]) || text[runStart - 1].isDigit()))
            --runStart;
        for (qsizetype end = runStart; end <= anchor; ++end)
            names.startsEndingAt(text, end, starts);
    }
    std::sort(starts.begin(), starts.end());
    QList<QRegularExpressionMatch> found;
    qsizetype next = 0; // no match may start before the end of the previous one
    for (const qsizetype start : starts) {
        if (start < next)
            continue;
        auto match = pattern.match(text, start, QRegularExpression::NormalMatch,
                                   QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch()) {
            next = match.capturedEnd();
            found.append(std::move(match));
        }
    }
    return found;
}

// Rebuilds the text with each match replaced by what `spoken` makes of it.
template <typename Spoken>
QString replaceMatches(const QString& text, const QList<QRegularExpressionMatch>& matches,
                       Spoken spoken) {
    if (matches.isEmpty())
        return text;
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : matches) {
        out += QStringView(text).mid(done, match.capturedStart() - done);
        out += spoken(match);
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace

QList<QRegularExpressionMatch> verseMatches(const QString& text) {
    static const QRegularExpression verses = versePattern();
    static const NameSet names(bookNames());
    const auto isColon = [](const QString& t, qsizetype i) {
        return t[i] == u':' || t[i] == u'：';
    };
    return matchesAfterNames(text, verses, names, isColon);
}

QList<QRegularExpressionMatch> chapterMatches(const QString& text) {
    static const QRegularExpression chapters = chapterPattern();
    static const NameSet names(chapterNames());
    const auto startsDigits = [](const QString& t, qsizetype i) {
        return isAsciiDigit(t[i]) && (i == 0 || !isAsciiDigit(t[i - 1]));
    };
    return matchesAfterNames(text, chapters, names, startsDigits);
}

QString spellVerses(const QString& text) {
    return replaceMatches(text, verseMatches(text), &Lesson::bibleSpoken);
}

QString spellChapters(const QString& text) {
    return replaceMatches(text, chapterMatches(text), [](const QRegularExpressionMatch& match) {
        return match.captured(1) + match.captured(2) + u"章"_qs;
    });
}

const QRegularExpression& leadingMarks() {
    static const QRegularExpression leading = ecma::regex(uR"(^[\s，,、；：！？。.;:!?]+)"_qs);
    return leading;
}

const QRegularExpression& trailingMarks() {
    static const QRegularExpression trailing = ecma::regex(uR"([\s，,、；：]+$)"_qs);
    return trailing;
}

namespace {

QString tidyLine(const QString& line) {
    const QRegularExpression& leading = leadingMarks();
    const QRegularExpression& trailing = trailingMarks();
    // Most lines start and end with neither; the patterns are anchored, so a look at the
    // end characters spares them.
    static const QString leadingChars = u"，,、；：！？。.;:!?"_qs;
    static const QString trailingChars = u"，,、；："_qs;
    QString tidy = line;
    if (!tidy.isEmpty() && (maybeSpace(tidy.front()) || leadingChars.contains(tidy.front())))
        tidy.remove(leading);
    if (!tidy.isEmpty() && (maybeSpace(tidy.back()) || trailingChars.contains(tidy.back())))
        tidy.remove(trailing);
    return tidy;
}

} // namespace

QString cleanForSpeech(const QString& raw) {
    QString text = raw;
    apply(text, markupRules());
    text = spellVerses(text);
    text = spellChapters(text);
    apply(text, punctuationRules());

    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString tidy = tidyLine(line);
        if (!trimText(tidy).isEmpty())
            lines.append(tidy);
    }
    return trimText(lines.join(u'\n'));
}

} // namespace speech
