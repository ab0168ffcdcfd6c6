#pragma once

#include "app_export.h"

#include <QList>
#include <QString>

// What a session description says about one of its media sections.
struct SdpSection {
    QString kind; // "audio", "video", "application"
    QString mid;
    // The sender's media stream and track, from its "a=msid" line; empty when not given.
    QString streamId;
    QString trackId;
};

APP_EXPORT QList<SdpSection> sdpSections(const QString& sdp);

// The offer as this client can answer it: each audio and video section keeps only the
// payload types of the named codec (so redundant audio and codecs the client cannot decode
// are declined). A section without that codec is left as it is.
APP_EXPORT QString keepOnlyCodecs(const QString& sdp, const QString& audioCodec,
                                  const QString& videoCodec);

// The offer with its bundle-only sections given a port like the first one: webrtcbin marks
// every section after the first with port 0 and "a=bundle-only", which media servers that
// do not know that attribute read as a declined section.
APP_EXPORT QString withoutBundleOnly(const QString& sdp);

// The track a media section carries, from its msid: the track id where the sender gave one
// that names a track, else the part of the stream id after "|".
APP_EXPORT QString sdpTrackName(const SdpSection& section);
