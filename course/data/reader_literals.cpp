// Reading object literals out of script source: find the literal, drop its comments, quote
// its bare keys, drop trailing commas, decode as JSON. The rewrites are plain text
// substitutions that also act inside strings; the shipped assets are written to suit them.

#include "base/ecma_regex.h"
#include "data/reader.h"

namespace {

bool startsAt(const QString& text, qsizetype i, const char16_t* what) {
    return QStringView(text).mid(i).startsWith(QStringView(what));
}

// Whether a walk through script text is inside a quoted string: double or single quotes,
// with backslash escapes.
struct StringState {
    bool inString = false;
    bool escaped = false;
    QChar quote;

    // Takes the next character; true when it belongs to a string, its quotes included.
    bool consume(QChar c) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == quote)
                inString = false;
            return true;
        }
        if (c == u'"' || c == u'\'') {
            inString = true;
            quote = c;
            return true;
        }
        return false;
    }
};

} // namespace

qsizetype TtsExtras::literalEnd(const QString& text, qsizetype open) {
    const qsizetype n = text.size();
    StringState strings;
    int depth = 0;
    for (qsizetype i = open; i < n; ++i) {
        const QChar c = text.at(i);
        if (strings.consume(c))
            continue;
        if (startsAt(text, i, u"/*")) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                return -1;
            i = close + 1;
        } else if (startsAt(text, i, u"//")) {
            const qsizetype lineFeed = text.indexOf(u'\n', i + 2);
            if (lineFeed < 0)
                return -1;
            i = lineFeed;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            // Any closing character counts against any opening one.
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return -1;
}

namespace {

const QRegularExpression& bareKey() {
    static const QRegularExpression re =
        ecma::regex(QStringLiteral("([{,\\[]\\s*)([A-Za-z_$][\\w$]*)\\s*:"));
    return re;
}

const QRegularExpression& trailingComma() {
    static const QRegularExpression re = ecma::regex(QStringLiteral(",\\s*([}\\]])"));
    return re;
}

} // namespace

std::optional<Json> TtsExtras::extractJsObject(const QString& text, const QString& name) {
    const auto match = ecma::regex(name + QStringLiteral("\\s*=\\s*")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return extractObjectAt(text, match.capturedEnd());
}

std::optional<Json> TtsExtras::extractObjectAt(const QString& text, qsizetype start) {
    const qsizetype open = text.indexOf(u'{', std::max<qsizetype>(start, 0));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = literalEnd(text, open);
    if (close < 0)
        return std::nullopt;
    auto decoded = parseJson(normaliseLiteral(text.mid(open, close - open + 1)));
    if (!decoded || !decoded.value().is_object())
        return std::nullopt;
    return std::move(decoded).value();
}

QString TtsExtras::normaliseLiteral(const QString& literal) {
    QString json = stripJsComments(literal);
    json.replace(bareKey(), QStringLiteral("\\1\"\\2\":"));
    json.replace(trailingComma(), QStringLiteral("\\1"));
    return json;
}

QString TtsExtras::stripJsComments(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    StringState strings;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (strings.consume(c)) {
            out += c;
            continue;
        }
        if (startsAt(text, i, u"/*")) {
            out += u' ';
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                break;
            i = close + 1;
        } else if (startsAt(text, i, u"//")) {
            const qsizetype lineFeed = text.indexOf(u'\n', i + 2);
            if (lineFeed < 0)
                break;
            i = lineFeed - 1; // the line feed itself is kept
        } else {
            out += c;
        }
    }
    return out;
}

void TtsExtras::mergeJsLiterals(const QString& text, const QString& name, Json& target) {
    if (!target.is_object())
        return;
    const auto declaration =
        ecma::regex(QStringLiteral("var\\s+") + name + QStringLiteral("\\s*=\\s*"));
    auto matches = declaration.globalMatch(text);
    while (matches.hasNext()) {
        const auto literal = extractObjectAt(text, matches.next().capturedEnd());
        if (!literal)
            continue;
        for (const auto& [key, value] : literal->items()) {
            if (!target.contains(key))
                target[key] = value;
        }
    }
}
