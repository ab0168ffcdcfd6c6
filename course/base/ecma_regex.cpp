#include "base/ecma_regex.h"

namespace ecma {
namespace {

// ECMAScript WhiteSpace and LineTerminator, as the inside of a character class.
const QString kSpaceSet = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}");
const QString kNotLineTerminator = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString toPcre(const QString& pattern, bool dotAll) {
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == u's')
                out += inClass ? kSpaceSet : u'[' + kSpaceSet + u']';
            else if (next == u'S' && !inClass)
                out += QStringLiteral("[^") + kSpaceSet + u']';
            else if (next == u'u' && i + 4 < pattern.size() && isHexDigit(pattern.at(i + 1)) &&
                     isHexDigit(pattern.at(i + 2)) && isHexDigit(pattern.at(i + 3)) &&
                     isHexDigit(pattern.at(i + 4))) {
                out += QStringLiteral("\\x{") + pattern.mid(i + 1, 4) + u'}';
                i += 4;
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            if (pattern.mid(i, 2) == QStringLiteral("[]")) {
                out += QStringLiteral("(?!)");
                ++i;
            } else if (pattern.mid(i, 3) == QStringLiteral("[^]")) {
                out += QStringLiteral("(?s:.)");
                i += 2;
            } else {
                inClass = true;
                out += c;
                // A "]" right after "[" or "[^" is a literal in PCRE2 but closes the class
                // in ECMAScript; neither form reaches here, so copying the "^" is enough.
                if (i + 1 < pattern.size() && pattern.at(i + 1) == u'^')
                    out += pattern.at(++i);
            }
        } else if (c == u'.') {
            out += dotAll ? QStringLiteral("(?s:.)") : kNotLineTerminator;
        } else if (c == u'$') {
            out += QStringLiteral("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

QRegularExpression regex(const QString& pattern, bool dotAll) {
    QRegularExpression compiled(toPcre(pattern, dotAll));
    compiled.optimize();
    return compiled;
}

} // namespace ecma
