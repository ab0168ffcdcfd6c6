// The speech text rebuilt with an origin for every character: the same passages and the same
// clean-up steps as Lesson::ttsText, each step carrying the origins along.
#include "data/speech_map.h"

#include "data/lesson_speech.h"
#include "data/marked_text.h"
#include "data/reader.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct Origin {
    SpeechBlock block = SpeechBlock::Classic;
    int item = -1;
    qsizetype shown = -1;    // first shown character it reads or was made from
    qsizetype shownEnd = -1; // one past the last
    bool rewritten = true;
    bool lineFeed = false;
};

struct Tracked {
    QString text;
    std::vector<Origin> origins;

    void append(QChar c, const Origin& origin) {
        text += c;
        origins.push_back(origin);
    }
    void append(const QString& s, const Origin& origin) {
        for (QChar c : s)
            append(c, origin);
    }
    void appendRange(const Tracked& from, qsizetype start, qsizetype end) {
        text += QStringView(from.text).mid(start, end - start);
        origins.insert(origins.end(), from.origins.begin() + start, from.origins.begin() + end);
    }
};

Origin wholeOf(SpeechBlock block, int item) {
    return {block, item};
}

// The origin of text that replaces the characters [start, end): their place, and the shown
// range they cover.
Origin mergedOrigin(const Tracked& in, qsizetype start, qsizetype end) {
    Origin merged;
    bool placed = false;
    for (qsizetype i = start; i < end; ++i) {
        const Origin& o = in.origins[size_t(i)];
        if (o.lineFeed)
            continue;
        if (!placed) {
            merged.block = o.block;
            merged.item = o.item;
            placed = true;
        }
        if (o.block != merged.block || o.item != merged.item || o.shown < 0)
            continue;
        merged.shown = merged.shown < 0 ? o.shown : std::min(merged.shown, o.shown);
        merged.shownEnd = std::max(merged.shownEnd, o.shownEnd);
    }
    merged.rewritten = true;
    return merged;
}

using Spoken = std::function<void(const QRegularExpressionMatch&, const Tracked&, Tracked&)>;

Tracked replaced(const Tracked& in, const QList<QRegularExpressionMatch>& matches,
                 const Spoken& spoken) {
    if (matches.isEmpty())
        return in;
    Tracked out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : matches) {
        out.appendRange(in, done, match.capturedStart());
        spoken(match, in, out);
        done = match.capturedEnd();
    }
    out.appendRange(in, done, in.text.size());
    return out;
}

void appendRewritten(const QString& text, const QRegularExpressionMatch& match, const Tracked& in,
                     Tracked& out) {
    out.append(text, mergedOrigin(in, match.capturedStart(), match.capturedEnd()));
}

Tracked applyRules(const Tracked& in, const std::vector<speech::CleanupRule>& rules) {
    Tracked text = in;
    for (const speech::CleanupRule& rule : rules) {
        QList<QRegularExpressionMatch> matches;
        auto found = rule.pattern.globalMatch(text.text);
        while (found.hasNext())
            matches.append(found.next());
        text = replaced(text, matches, [&](const auto& match, const Tracked& from, Tracked& out) {
            if (rule.with == u"\\1"_qs)
                out.appendRange(from, match.capturedStart(1), match.capturedEnd(1));
            else
                appendRewritten(rule.with, match, from, out);
        });
    }
    return text;
}

// The passages of the lesson, one per line, each character with its place.
class Passages {
public:
    Tracked raw;

    void addWhole(const QString& text, SpeechBlock block, int item) {
        raw.append(text, wholeOf(block, item));
    }
    // Characters of marked-up text that the page shows at `positions`.
    void addShown(const QString& text, qsizetype offset, const QList<qsizetype>& positions,
                  SpeechBlock block, int item) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype shown = positions.value(offset + i, -1);
            Origin origin = wholeOf(block, item);
            if (shown >= 0)
                origin = {block, item, shown, shown + 1, false};
            raw.append(text[i], origin);
        }
    }
    void endLine() {
        Origin feed;
        feed.lineFeed = true;
        raw.append(u'\n', feed);
    }
};

void addClassic(const Lesson& lesson, Passages& passages) {
    if (!lesson.classic.is_object())
        return;
    const QString body = trimText(Lesson::collectText(lesson.classic));
    if (body.isEmpty())
        return;
    const Json& source = member(lesson.classic, "src");
    const QString src = source.is_string() ? trimText(jsonText(source)) : QString();
    passages.addWhole(src.isEmpty() ? u"原典。"_qs : u"原典。"_qs + src + u"。"_qs,
                      SpeechBlock::Classic, -1);
    // The page shows the same text, marked up.
    passages.addShown(body, 0, shownPositions(body), SpeechBlock::Classic, -1);
    passages.endLine();
}

void addSection(const Json& section, int index, Passages& passages) {
    const Json& type = member(section, "type");
    const QString kind = type.is_string() ? jsonText(type) : QString();
    if (kind == u"west"_qs) {
        if (const QString west = Lesson::westText(section); !west.isEmpty()) {
            passages.addWhole(west, SpeechBlock::Section, index);
            passages.endLine();
        }
        return;
    }
    const QString text = trimText(Lesson::collectText(section));
    if (text.isEmpty())
        return;
    if (kind == u"think"_qs)
        passages.addWhole(u"想一想。"_qs, SpeechBlock::Section, index);
    else if (kind == u"parent"_qs)
        passages.addWhole(u"家长手记。"_qs, SpeechBlock::Section, index);
    const QString shown = sectionShownText(section);
    if (shown.isEmpty()) {
        passages.addWhole(text, SpeechBlock::Section, index);
    } else {
        const QString t = jsonText(member(section, "t"));
        const bool plain = kind == u"label"_qs || kind == u"subhead"_qs;
        QList<qsizetype> positions = shownPositions(t);
        if (plain) {
            for (qsizetype i = 0; i < positions.size(); ++i)
                positions[i] = i;
        }
        passages.addShown(text, t.indexOf(text), positions, SpeechBlock::Section, index);
    }
    passages.endLine();
}

// The passage of a per-lesson table entry list: a heading, then pieces each of one row,
// joined with full stops; rows count as the page counts them.
void addPieces(const QString& heading, const QList<std::pair<int, QStringList>>& rows,
               SpeechBlock block, Passages& passages) {
    passages.addWhole(heading, block, -1);
    for (const auto& [row, pieces] : rows) {
        for (const QString& piece : pieces) {
            passages.addWhole(u"。"_qs, block, row);
            passages.addWhole(piece, block, row);
        }
    }
    passages.endLine();
}

void addWorld(const Lesson& lesson, Passages& passages) {
    if (!lesson.worldText())
        return;
    const Json& entries = member(*TtsExtras::worldTable(), toStd(lesson.id).c_str());
    // The page shows the rows that say something, in order.
    QList<std::pair<int, QStringList>> rows;
    for (const QStringList& pieces : speech::worldRowPieces(entries)) {
        if (!pieces.isEmpty())
            rows.append({int(rows.size()), pieces});
    }
    addPieces(speech::worldHeading(), rows, SpeechBlock::World, passages);
}

void addQuiz(const Lesson& lesson, Passages& passages) {
    if (!lesson.quizText())
        return;
    const Json& questions = member(*TtsExtras::quizTable(), toStd(lesson.id).c_str());
    const QStringList pieces = speech::quizQuestionPieces(questions);
    QList<std::pair<int, QStringList>> rows;
    int shownQuestions = 0;
    for (const Json& question : questions) {
        if (!question.is_object())
            continue;
        // The page leaves out a question with neither a question nor options.
        const Json& options = member(question, "opts");
        const bool shown =
            isNonBlankString(member(question, "q")) || (options.is_array() && !options.empty());
        rows.append({shown ? shownQuestions++ : -1, {pieces.at(rows.size())}});
    }
    addPieces(speech::quizHeading(), rows, SpeechBlock::Quiz, passages);
}

// Keeps the characters [start, end) of each line, as the line tidying does.
Tracked tidyLines(const Tracked& in) {
    Tracked out;
    Origin feed;
    feed.lineFeed = true;
    qsizetype lineStart = 0;
    bool first = true;
    while (lineStart <= in.text.size()) {
        qsizetype lineEnd = in.text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = in.text.size();
        const QString line = in.text.mid(lineStart, lineEnd - lineStart);
        const auto leading = speech::leadingMarks().match(line);
        const qsizetype start = leading.hasMatch() ? leading.capturedEnd() : 0;
        const QString rest = line.mid(start);
        const auto trailing = speech::trailingMarks().match(rest);
        const qsizetype end =
            start + (trailing.hasMatch() ? trailing.capturedStart() : rest.size());
        if (!trimText(line.mid(start, end - start)).isEmpty()) {
            if (!first)
                out.append(u'\n', feed);
            out.appendRange(in, lineStart + start, lineStart + end);
            first = false;
        }
        lineStart = lineEnd + 1;
    }
    // The whole is trimmed as well; the lines are already.
    const QString trimmed = trimText(out.text);
    if (trimmed.size() != out.text.size()) {
        Tracked whole;
        const qsizetype lead = out.text.indexOf(trimmed);
        whole.appendRange(out, lead, lead + trimmed.size());
        return whole;
    }
    return out;
}

Tracked cleaned(const Tracked& raw) {
    Tracked text = applyRules(raw, speech::markupRules());
    text = replaced(text, speech::verseMatches(text.text),
                    [](const auto& match, const Tracked& from, Tracked& out) {
                        appendRewritten(Lesson::bibleSpoken(match), match, from, out);
                    });
    text = replaced(text, speech::chapterMatches(text.text),
                    [](const auto& match, const Tracked& from, Tracked& out) {
                        out.appendRange(from, match.capturedStart(1), match.capturedEnd(1));
                        out.appendRange(from, match.capturedStart(2), match.capturedEnd(2));
                        appendRewritten(u"章"_qs, match, from, out);
                    });
    text = applyRules(text, speech::punctuationRules());
    return tidyLines(text);
}

bool continues(const SpeechStretch& stretch, const Origin& o) {
    if (o.block != stretch.block || o.item != stretch.item || o.rewritten != stretch.rewritten)
        return false;
    if (!o.rewritten)
        return o.shown == stretch.shownStart + stretch.shownLength;
    const qsizetype length = o.shown < 0 ? 0 : o.shownEnd - o.shown;
    return o.shown == stretch.shownStart && length == stretch.shownLength;
}

} // namespace

QString sectionShownText(const Json& section) {
    const Json& t = member(section, "t");
    const QString text = trimText(Lesson::collectText(section));
    if (!t.is_string() || text.isEmpty() || trimText(jsonText(t)) != text)
        return {};
    const QString raw = jsonText(t);
    const Json& type = member(section, "type");
    const QString kind = type.is_string() ? jsonText(type) : QString();
    if (kind == u"west"_qs)
        return {};
    if (kind == u"label"_qs || kind == u"subhead"_qs)
        return raw;
    QString shown;
    for (const TextPiece& piece : markupPieces(raw))
        shown += piece.text;
    return shown;
}

const SpeechStretch* SpeechMap::at(qsizetype position) const {
    const auto found = std::upper_bound(
        stretches.begin(), stretches.end(), position,
        [](qsizetype p, const SpeechStretch& stretch) { return p < stretch.start; });
    if (found == stretches.begin())
        return nullptr;
    const SpeechStretch& stretch = *(found - 1);
    return position < stretch.start + stretch.length ? &stretch : nullptr;
}

SpeechMap speechMapOf(const Lesson& lesson) {
    Passages passages;
    addClassic(lesson, passages);
    if (const auto entry = lesson.ziEntry()) {
        passages.addWhole(Lesson::ziText(*entry), SpeechBlock::Zi, -1);
        passages.endLine();
    }
    for (int i = 0; i < int(lesson.sections.size()); ++i) {
        if (lesson.sections.at(size_t(i)).is_object())
            addSection(lesson.sections.at(size_t(i)), i, passages);
    }
    addWorld(lesson, passages);
    addQuiz(lesson, passages);

    const Tracked text = cleaned(passages.raw);
    SpeechMap map{text.text, {}};
    for (qsizetype i = 0; i < text.text.size(); ++i) {
        const Origin& o = text.origins[size_t(i)];
        if (o.lineFeed)
            continue;
        if (!map.stretches.isEmpty()) {
            SpeechStretch& last = map.stretches.last();
            if (last.start + last.length == i && continues(last, o)) {
                ++last.length;
                if (!o.rewritten)
                    ++last.shownLength;
                continue;
            }
        }
        SpeechStretch stretch;
        stretch.start = i;
        stretch.length = 1;
        stretch.block = o.block;
        stretch.item = o.item;
        stretch.rewritten = o.rewritten;
        stretch.shownStart = o.shown;
        stretch.shownLength = o.shown < 0 ? 0 : o.shownEnd - o.shown;
        map.stretches.append(stretch);
    }
    return map;
}
