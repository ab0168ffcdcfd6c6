#include "speech/tts_plan.h"

#include "base/ecma_regex.h"
#include "base/json.h"

namespace tts {
namespace {

QString cellsJoined(const QString& line) {
    QStringList cells;
    for (const QString& cell : line.split(u'|')) {
        if (const QString trimmed = trimText(cell); !trimmed.isEmpty())
            cells.append(trimmed);
    }
    return cells.join(u"，"_qs);
}

// Trimmed, without the marks that may not open a spoken chunk.
QString cleanChunk(const QString& chunk) {
    static const QRegularExpression leadingMarks =
        ecma::regex(u"^[，。、；：！？）」』】）》]+"_qs);
    static const QString marks = u"，。、；：！？）」』】）》"_qs;
    QString cleaned = trimText(chunk);
    if (cleaned.isEmpty() || !marks.contains(cleaned.front()))
        return cleaned;
    cleaned.remove(leadingMarks);
    return trimText(cleaned);
}

void splitLongLine(const QString& line, QStringList& chunks) {
    static const QRegularExpression sentence = ecma::regex(u"[^。！？；\\n]+[。！？；]*"_qs);
    QString buffer;
    auto sentences = sentence.globalMatch(line);
    while (sentences.hasNext()) {
        const QString next = sentences.next().captured(0);
        if (!buffer.isEmpty() && buffer.size() + next.size() > maxChunkLength) {
            chunks.append(buffer);
            buffer.clear();
        }
        buffer += next;
    }
    chunks.append(buffer);
}

} // namespace

QString buildSpeechText(const QString& text) {
    static const QRegularExpression rules = ecma::regex(u"[─━═]{2,}"_qs);
    QStringList kept;
    for (const QString& raw : text.split(u'\n')) {
        QString line = trimText(raw);
        if (line.isEmpty())
            continue;
        line.remove(u"**"_qs);
        if (line.contains(u'|'))
            line = cellsJoined(line);
        if (line.contains(u'─') || line.contains(u'━') || line.contains(u'═'))
            line.replace(rules, u"，"_qs);
        if (!line.isEmpty())
            kept.append(line);
    }
    return kept.join(u'\n');
}

QStringList splitForSpeech(const QString& text) {
    QStringList raw;
    for (const QString& untrimmed : text.split(u'\n')) {
        const QString line = trimText(untrimmed);
        if (line.isEmpty())
            continue;
        if (line.size() <= maxChunkLength)
            raw.append(line);
        else
            splitLongLine(line, raw);
    }
    QStringList chunks;
    for (const QString& chunk : raw) {
        if (const QString cleaned = cleanChunk(chunk); !cleaned.isEmpty())
            chunks.append(cleaned);
    }
    return chunks;
}

QStringList planChunks(const QString& text) {
    return splitForSpeech(buildSpeechText(text));
}

} // namespace tts
