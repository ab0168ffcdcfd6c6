#include "platform/livekit/sdp_sections.h"

#include <QSet>
#include <QStringList>

namespace {
QStringList sdpLines(const QString& sdp) {
    QStringList lines = sdp.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "a=rtpmap:111 opus/48000/2" → 111 and "opus"; other lines give nothing.
bool readRtpmap(const QString& line, QString* payload, QString* codec) {
    static const QString prefix = u"a=rtpmap:"_qs;
    if (!line.startsWith(prefix))
        return false;
    const QString rest = line.mid(prefix.size());
    const qsizetype space = rest.indexOf(u' ');
    if (space <= 0)
        return false;
    *payload = rest.left(space);
    *codec = rest.mid(space + 1).section(u'/', 0, 0);
    return true;
}

// The payload type an attribute line is about ("a=fmtp:111 …" → "111"), or empty.
QString attributePayload(const QString& line) {
    for (const QString prefix : {u"a=rtpmap:"_qs, u"a=fmtp:"_qs, u"a=rtcp-fb:"_qs}) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).section(u' ', 0, 0);
    }
    return {};
}

QString filterSection(const QStringList& section, const QString& codec) {
    QSet<QString> kept;
    for (const QString& line : section) {
        QString payload, name;
        if (readRtpmap(line, &payload, &name) && name.compare(codec, Qt::CaseInsensitive) == 0)
            kept.insert(payload);
    }
    if (kept.isEmpty())
        return section.join(u"\r\n"_qs) + u"\r\n"_qs;

    QStringList out;
    for (const QString& line : section) {
        if (line.startsWith(u"m="_qs)) {
            QStringList fields = line.split(u' ');
            QStringList head = fields.mid(0, 3);
            for (const QString& format : fields.mid(3)) {
                if (kept.contains(format))
                    head.append(format);
            }
            out.append(head.join(u' '));
            continue;
        }
        const QString payload = attributePayload(line);
        if (!payload.isEmpty() && payload != u"*"_qs && !kept.contains(payload))
            continue;
        out.append(line);
    }
    return out.join(u"\r\n"_qs) + u"\r\n"_qs;
}

// The description as its session part followed by one list of lines per media section.
QList<QStringList> splitSections(const QString& sdp) {
    QList<QStringList> parts{{}};
    for (const QString& line : sdpLines(sdp)) {
        if (line.startsWith(u"m="_qs))
            parts.append(QStringList());
        parts.last().append(line);
    }
    return parts;
}
} // namespace

QList<SdpSection> sdpSections(const QString& sdp) {
    QList<SdpSection> sections;
    const QList<QStringList> parts = splitSections(sdp);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        SdpSection section;
        section.kind = parts[i].first().mid(2).section(u' ', 0, 0);
        for (const QString& line : parts[i]) {
            if (line.startsWith(u"a=mid:"_qs)) {
                section.mid = line.mid(6).trimmed();
            } else if (line.startsWith(u"a=msid:"_qs)) {
                const QStringList ids = line.mid(7).split(u' ', Qt::SkipEmptyParts);
                section.streamId = ids.value(0);
                section.trackId = ids.value(1);
            }
        }
        sections.append(section);
    }
    return sections;
}

QString keepOnlyCodecs(const QString& sdp, const QString& audioCodec, const QString& videoCodec) {
    const QList<QStringList> parts = splitSections(sdp);
    QString out = parts.first().isEmpty() ? QString() : parts.first().join(u"\r\n"_qs) + u"\r\n"_qs;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString kind = parts[i].first().mid(2).section(u' ', 0, 0);
        if (kind == u"audio"_qs)
            out += filterSection(parts[i], audioCodec);
        else if (kind == u"video"_qs)
            out += filterSection(parts[i], videoCodec);
        else
            out += parts[i].join(u"\r\n"_qs) + u"\r\n"_qs;
    }
    return out;
}

QString withoutBundleOnly(const QString& sdp) {
    const QList<QStringList> parts = splitSections(sdp);
    QString out = parts.first().isEmpty() ? QString() : parts.first().join(u"\r\n"_qs) + u"\r\n"_qs;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QStringList section = parts[i];
        if (section.removeAll(u"a=bundle-only"_qs) > 0) {
            QStringList fields = section.first().split(u' ');
            if (fields.size() > 1 && fields[1] == u"0"_qs)
                fields[1] = u"9"_qs;
            section.first() = fields.join(u' ');
        }
        out += section.join(u"\r\n"_qs) + u"\r\n"_qs;
    }
    return out;
}

QString sdpTrackName(const SdpSection& section) {
    if (section.trackId.startsWith(u"TR_"_qs))
        return section.trackId;
    const qsizetype bar = section.streamId.indexOf(u'|');
    if (bar >= 0)
        return section.streamId.mid(bar + 1);
    return section.trackId;
}
