#include "data/marked_text.h"

#include "base/ecma_regex.h"

#include <QRegularExpression>

namespace {

struct Segment {
    qsizetype start;
    qsizetype end;
    bool bold;
};

// The runs of the text that become pieces, in order, before their tags are removed.
QList<Segment> segmentsOf(const QString& text, bool baseBold) {
    static const QRegularExpression boldPair = ecma::regex(u"<b>(.*?)</b>"_qs, true);
    QList<Segment> segments;
    qsizetype position = 0;
    auto matches = boldPair.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.capturedStart() > position)
            segments.append({position, match.capturedStart(), baseBold});
        segments.append({match.capturedStart(1), match.capturedEnd(1), true});
        position = match.capturedEnd();
    }
    if (position < text.size())
        segments.append({position, text.size(), baseBold});
    return segments;
}

// Marks the characters of every tag inside the segment as removed.
void markTags(const QString& text, const Segment& segment, QList<bool>& removed) {
    static const QRegularExpression tag = ecma::regex(u"<[^>]*>"_qs);
    const QString part = text.mid(segment.start, segment.end - segment.start);
    auto tags = tag.globalMatch(part);
    while (tags.hasNext()) {
        const auto match = tags.next();
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i)
            removed[segment.start + i] = true;
    }
}

} // namespace

QList<TextPiece> markupPieces(const QString& text, bool baseBold) {
    QList<bool> removed(text.size(), false);
    QList<TextPiece> pieces;
    for (const Segment& segment : segmentsOf(text, baseBold)) {
        markTags(text, segment, removed);
        QString shown;
        for (qsizetype i = segment.start; i < segment.end; ++i) {
            if (!removed[i])
                shown += text[i];
        }
        pieces.append({shown, segment.bold});
    }
    if (pieces.isEmpty())
        pieces.append({QString(), baseBold}); // an empty text is one empty piece
    return pieces;
}

QList<qsizetype> shownPositions(const QString& text) {
    QList<bool> removed(text.size(), true); // the <b> and </b> around bold runs too
    QList<bool> inSegment(text.size(), false);
    for (const Segment& segment : segmentsOf(text, false)) {
        for (qsizetype i = segment.start; i < segment.end; ++i) {
            removed[i] = false;
            inSegment[i] = true;
        }
        markTags(text, segment, removed);
    }
    QList<qsizetype> positions(text.size(), -1);
    qsizetype shown = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (inSegment[i] && !removed[i])
            positions[i] = shown++;
    }
    return positions;
}
