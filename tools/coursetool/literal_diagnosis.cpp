#include "literal_diagnosis.h"

#include "base/ecma_regex.h"
#include "data/reader.h"

#include <QRegularExpression>

#include <map>

namespace {

struct StringToken {
    qsizetype begin; // the opening quote
    qsizetype end;   // the closing quote
    QChar quote;
};

// The strings of the literal, and the key that names the entry at each place.
struct LiteralMap {
    QList<StringToken> strings;
    std::map<qsizetype, QString> entryKeys; // position → key at the entry depth
    QList<qsizetype> elementObjects;        // '{' of each object one level below an entry
};

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'$';
}
bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || c.isDigit();
}

qsizetype skipSpaces(const QString& text, qsizetype i) {
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Walks the literal with the same string and comment rules as the application's reader.
LiteralMap mapLiteral(const QString& text, qsizetype open, qsizetype close, int entryDepth) {
    LiteralMap map;
    int depth = 0;
    QChar lastSignificant;
    for (qsizetype i = open; i <= close; ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            bool escaped = false;
            for (; j <= close; ++j) {
                if (escaped)
                    escaped = false;
                else if (text.at(j) == u'\\')
                    escaped = true;
                else if (text.at(j) == c)
                    break;
            }
            map.strings.append({i, j, c});
            if (depth == entryDepth && (lastSignificant == u'{' || lastSignificant == u',') &&
                skipSpaces(text, j + 1) <= close && text.at(skipSpaces(text, j + 1)) == u':')
                map.entryKeys[i] = text.mid(i + 1, j - i - 1);
            i = j;
            lastSignificant = c;
            continue;
        }
        if (text.mid(i, 2) == QStringLiteral("/*")) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? close : end + 1;
            continue;
        }
        if (text.mid(i, 2) == QStringLiteral("//")) {
            const qsizetype end = text.indexOf(u'\n', i + 2);
            i = end < 0 ? close : end;
            continue;
        }
        if (isIdentifierStart(c) && depth == entryDepth &&
            (lastSignificant == u'{' || lastSignificant == u',')) {
            qsizetype j = i;
            while (j <= close && isIdentifierPart(text.at(j)))
                ++j;
            if (skipSpaces(text, j) <= close && text.at(skipSpaces(text, j)) == u':')
                map.entryKeys[i] = text.mid(i, j - i);
            i = j - 1;
            lastSignificant = u'k';
            continue;
        }
        if (c == u'{' && depth == entryDepth + 1)
            map.elementObjects.append(i);
        if (c == u'{' || c == u'[')
            ++depth;
        else if (c == u'}' || c == u']')
            --depth;
        if (!c.isSpace())
            lastSignificant = c;
    }
    return map;
}

// The key that names the entry at `position`, and where that key is written.
std::pair<QString, qsizetype> entryKeyAt(const LiteralMap& map, qsizetype position) {
    auto it = map.entryKeys.upper_bound(position);
    if (it == map.entryKeys.begin())
        return {{}, -1};
    --it;
    return {it->second, it->first};
}

QString entryAt(const LiteralMap& map, qsizetype position) {
    return entryKeyAt(map, position).first;
}

QString excerpt(const QString& text) {
    return text.size() <= 24 ? text : text.left(24) + QStringLiteral("…");
}

} // namespace

std::pair<int, int> lineAndColumn(const QString& text, qsizetype index) {
    const QStringView before = QStringView(text).left(index);
    const int line = int(before.count(u'\n')) + 1;
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    return {line, int(index - lineStart) + 1};
}

QHash<QString, QList<int>> entryObjectLines(const QString& text, qsizetype start, int entryDepth) {
    QHash<QString, QList<int>> lines;
    const qsizetype open = text.indexOf(u'{', start);
    const qsizetype close = open < 0 ? -1 : TtsExtras::literalEnd(text, open);
    if (close < 0)
        return lines;
    const LiteralMap map = mapLiteral(text, open, close, entryDepth);
    QHash<QString, qsizetype> keptKey;
    for (const qsizetype at : map.elementObjects) {
        const auto [entry, keyPosition] = entryKeyAt(map, at);
        // A key written twice keeps its last value, as when the literal is read.
        if (keptKey.value(entry, -1) != keyPosition) {
            keptKey.insert(entry, keyPosition);
            lines.remove(entry);
        }
        lines[entry].append(lineAndColumn(text, at).first);
    }
    return lines;
}

LiteralCheck checkLiteral(const QString& text, qsizetype start, const LiteralSite& site) {
    LiteralCheck check;
    const auto report = [&](Problem::Severity severity, qsizetype at, const QString& entry,
                            const QString& message) {
        const auto [line, column] = lineAndColumn(text, at);
        Problem problem{severity, site.file, line, column, {}, site.name + u": "_qs + message};
        if (!entry.isEmpty()) {
            if (site.lessonKeyed)
                problem.lessonId = entry;
            else
                problem.message =
                    site.name + QStringLiteral(" entry \"%1\": ").arg(entry) + message;
        }
        check.problems.append(problem);
    };

    const qsizetype open = text.indexOf(u'{', start);
    if (open < 0) {
        report(Problem::Severity::Error, start, {},
               u"no object literal follows the declaration"_qs);
        return check;
    }
    const qsizetype close = TtsExtras::literalEnd(text, open);
    if (close < 0) {
        report(Problem::Severity::Error, open, {},
               u"the literal never ends (unbalanced brackets or an unterminated comment)"_qs);
        return check;
    }
    check.object = TtsExtras::extractObjectAt(text, start);
    const auto error = check.object ? Problem::Severity::Warning : Problem::Severity::Error;

    static const QRegularExpression keyTrap = ecma::regex(u"[,\\[{]\\s*[A-Za-z_$][\\w$]*\\s*:"_qs);
    static const QRegularExpression commaTrap = ecma::regex(u",\\s*[}\\]]"_qs);
    const LiteralMap map = mapLiteral(text, open, close, site.entryDepth);
    bool causeFound = false;
    for (const StringToken& string : map.strings) {
        const QString content = text.mid(string.begin + 1, string.end - string.begin - 1);
        const QString entry = entryAt(map, string.begin);
        if (string.quote == u'\'') {
            report(error, string.begin, entry,
                   QStringLiteral("a single-quoted string ('%1'); strings need double quotes")
                       .arg(excerpt(content)));
            causeFound = true;
        }
        if (const auto match = keyTrap.match(content); match.hasMatch()) {
            report(error, string.begin + 1 + match.capturedStart(), entry,
                   QStringLiteral("an ASCII comma or bracket followed by a Latin word and an "
                                  "ASCII colon inside a string (\"%1\") is read as a key; write "
                                  "the full-width ， and ：")
                       .arg(match.captured(0)));
            causeFound = true;
        }
        if (const auto match = commaTrap.match(content); match.hasMatch()) {
            report(Problem::Severity::Warning, string.begin + 1 + match.capturedStart(), entry,
                   QStringLiteral("the comma in \"%1\" inside a string is dropped when the literal "
                                  "is read")
                       .arg(match.captured(0)));
        }
    }
    if (!check.object && !causeFound) {
        const auto decoded =
            parseJson(TtsExtras::normaliseLiteral(text.mid(open, close - open + 1)));
        report(Problem::Severity::Error, open, {},
               u"does not decode once comments, bare keys and trailing commas are handled "
               u"(the decoder counts within the literal): "_qs +
                   decoded.error());
    }
    return check;
}
