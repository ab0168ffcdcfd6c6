#include "platform/speech_markup.h"

#include <QChar>

#include <algorithm>

namespace {

bool isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han && QChar::isLetterOrNumber(c);
}

bool isWordPart(char32_t c) {
    return QChar::isLetterOrNumber(c) && !isHan(c);
}

// Code point at i and how many UTF-16 units it takes; a lone surrogate is its own unit.
std::pair<char32_t, int> codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

bool allowedInXml(char32_t c) {
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (QChar::isSurrogate(c))
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

void appendEscaped(QString& out, char32_t c) {
    switch (c) {
    case u'&':
        out += u"&amp;";
        return;
    case u'<':
        out += u"&lt;";
        return;
    case u'>':
        out += u"&gt;";
        return;
    case u'"':
        out += u"&quot;";
        return;
    case u'\'':
        out += u"&apos;";
        return;
    }
    if (!allowedInXml(c)) {
        out += u' ';
        return;
    }
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

} // namespace

MarkedSpeech markWords(const QString& text) {
    MarkedSpeech marked;
    marked.ssml.reserve(text.size() * 12 + 20);
    marked.ssml += u"<speak>";
    bool inRun = false;
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = codePointAt(text, i);
        const bool han = isHan(c);
        const bool part = isWordPart(c);
        if (inRun && !part) {
            marked.words.last().end = int(i);
            inRun = false;
        }
        if (han || (part && !inRun)) {
            marked.ssml += QStringLiteral("<mark name=\"%1\"/>").arg(marked.words.size());
            marked.words.append({int(i), int(i + units)});
            inRun = part;
        }
        appendEscaped(marked.ssml, c);
        i += units;
    }
    if (inRun)
        marked.words.last().end = int(text.size());
    marked.ssml += u"</speak>";
    return marked;
}

WordSpan wordOfMark(const QList<WordSpan>& words, const QString& markName) {
    bool ok = false;
    const int index = markName.toInt(&ok);
    if (!ok || index < 0 || index >= words.size())
        return {};
    return words[index];
}

QString escapeXml(QStringView text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = codePointAt(text, i);
        appendEscaped(out, c);
        i += units;
    }
    return out;
}

XmlWithOrigins::XmlWithOrigins(const QString& prefix, QStringView text, const QString& suffix) {
    m_xml = prefix;
    m_origin.fill(0, prefix.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = codePointAt(text, i);
        const qsizetype before = m_xml.size();
        appendEscaped(m_xml, c);
        m_origin.insert(m_origin.size(), m_xml.size() - before, int(i));
        i += units;
    }
    m_origin.insert(m_origin.size(), suffix.size() + 1, int(text.size()));
    m_xml += suffix;
}

WordSpan XmlWithOrigins::originalSpan(int xmlStart, int xmlLength) const {
    const int last = int(m_xml.size());
    const int from = std::clamp(xmlStart, 0, last);
    const int to = std::clamp(xmlStart + std::max(xmlLength, 0), from, last);
    // The end of a range maps to where the character after it came from.
    return {m_origin[from], std::max(m_origin[from], m_origin[to])};
}
