#pragma once

#include "base/result.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct IceServer {
    QStringList urls;
    QString username;
    QString credential;
};

// What a peer plays and what it may send. Empty sources mean the system's first microphone
// and camera; tests name generated sources instead.
struct MediaSettings {
    QString audioSink = u"autoaudiosink"_qs;
    QString microphone;
    QString camera;
    // The local addresses ICE offers; empty means every interface of the machine. The tests'
    // private network needs loopback, which ICE leaves out on its own.
    QStringList iceAddresses;
};

// One WebRTC peer connection to the media server, run by a GStreamer pipeline around
// webrtcbin. The subscriber answers the server's offers and plays what arrives; the
// publisher sends the local microphone and camera and makes the offers. GStreamer calls
// back on its own threads; every signal below is emitted on the thread that made the peer.
class WebRtcPeer : public QObject {
    Q_OBJECT

public:
    enum class Role { subscriber, publisher };
    enum class Media { audio, video };

    static Result<std::unique_ptr<WebRtcPeer>> create(Role role, const QList<IceServer>& servers,
                                                      const MediaSettings& media);
    ~WebRtcPeer() override;

    // The subscriber's side of a negotiation: answers with localDescription("answer", …).
    void takeOffer(const QString& sdp);
    // The publisher's side: makeOffer() gives localDescription("offer", …).
    void makeOffer();
    void takeAnswer(const QString& sdp);
    // A candidate of the server, as the JSON text of an RTCIceCandidateInit.
    void addRemoteCandidate(const QString& candidateInit);

    // Starts sending the microphone or the camera; fails when there is no such device.
    Result<void> startSending(Media media);
    // Keeps the track negotiated but sends silence or no pictures while off.
    void setSending(Media media, bool on);

    bool isConnected() const { return m_connected; }
    // Whether webrtcbin knows the media's stream, so that an offer can name it (the server
    // tells bundled streams apart by their SSRC).
    bool isSending(Media media) const;

signals:
    void localDescription(const QString& type, const QString& sdp);
    void localCandidate(const QString& candidateInit);
    void connectedChanged(bool connected);
    void failed(const QString& reason);
    // Media of the section with this mid has started to arrive.
    void remoteMediaStarted(const QString& mid, const QString& kind);
    void videoFrame(const QString& mid, const QImage& frame);

private:
    struct Pipeline;
    explicit WebRtcPeer(const MediaSettings& media);

    MediaSettings m_media;
    std::unique_ptr<Pipeline> m_pipeline;
    QStringList m_localMids;
    bool m_connected = false;

    friend struct WebRtcCallbacks;
};
