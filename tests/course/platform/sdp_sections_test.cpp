#include "platform/livekit/sdp_sections.h"

#include <QTest>

namespace {
// The shape of a media server's renegotiation: a data channel, then an audio section that
// offers redundant audio beside Opus, and a video section with several codecs.
const QString offer = u"v=0\r\n"
                      "o=- 1 2 IN IP4 127.0.0.1\r\n"
                      "s=-\r\n"
                      "a=group:BUNDLE 0 1 2\r\n"
                      "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                      "a=mid:0\r\n"
                      "m=audio 9 UDP/TLS/RTP/SAVPF 63 111\r\n"
                      "a=mid:1\r\n"
                      "a=msid:PA_teacher|TR_AMsound TR_AMsound\r\n"
                      "a=rtpmap:63 red/48000/2\r\n"
                      "a=fmtp:63 111/111\r\n"
                      "a=rtpmap:111 opus/48000/2\r\n"
                      "a=fmtp:111 minptime=10;useinbandfec=1\r\n"
                      "a=rtcp-fb:111 transport-cc\r\n"
                      "a=sendonly\r\n"
                      "m=video 9 UDP/TLS/RTP/SAVPF 96 97 102\r\n"
                      "a=mid:2\r\n"
                      "a=msid:PA_teacher|TR_VCcamera TR_VCcamera\r\n"
                      "a=rtpmap:96 VP8/90000\r\n"
                      "a=rtcp-fb:96 nack\r\n"
                      "a=rtpmap:97 rtx/90000\r\n"
                      "a=fmtp:97 apt=96\r\n"
                      "a=rtpmap:102 H264/90000\r\n"
                      "a=rtcp-fb:* ccm fir\r\n"
                      "a=sendonly\r\n"_qs;
} // namespace

class SdpSectionsTest : public QObject {
    Q_OBJECT

private slots:
    void readsEachSectionsKindMidAndTrack() {
        const QList<SdpSection> sections = sdpSections(offer);
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections[0].kind, u"application"_qs);
        QCOMPARE(sections[1].kind, u"audio"_qs);
        QCOMPARE(sections[1].mid, u"1"_qs);
        QCOMPARE(sdpTrackName(sections[1]), u"TR_AMsound"_qs);
        QCOMPARE(sections[2].mid, u"2"_qs);
        QCOMPARE(sdpTrackName(sections[2]), u"TR_VCcamera"_qs);
    }

    void trackNameComesFromTheStreamWhenTheTrackIdIsNotASid_data() {
        QTest::addColumn<QString>("streamId");
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<QString>("name");
        QTest::newRow("packed stream") << u"PA_a|TR_b"_qs << u"local-id"_qs << u"TR_b"_qs;
        QTest::newRow("sid as track") << u"stream"_qs << u"TR_c"_qs << u"TR_c"_qs;
        QTest::newRow("neither") << u"stream"_qs << u"local-id"_qs << u"local-id"_qs;
    }
    void trackNameComesFromTheStreamWhenTheTrackIdIsNotASid() {
        QFETCH(QString, streamId);
        QFETCH(QString, trackId);
        QFETCH(QString, name);
        QCOMPARE(sdpTrackName({u"video"_qs, u"0"_qs, streamId, trackId}), name);
    }

    void keepsOnlyTheDecodedCodecs() {
        const QString kept = keepOnlyCodecs(offer, u"opus"_qs, u"VP8"_qs);
        QVERIFY(kept.contains(u"m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"_qs));
        QVERIFY(kept.contains(u"m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"_qs));
        for (const QString gone :
             {u"red/48000"_qs, u"a=fmtp:63"_qs, u"rtx/90000"_qs, u"a=fmtp:97"_qs, u"H264"_qs})
            QVERIFY2(!kept.contains(gone), qPrintable(gone));
        // What belongs to the kept codecs, or to every codec, stays.
        for (const QString stays : {u"a=fmtp:111 minptime=10"_qs, u"a=rtcp-fb:111 transport-cc"_qs,
                                    u"a=rtcp-fb:96 nack"_qs, u"a=rtcp-fb:* ccm fir"_qs,
                                    u"webrtc-datachannel"_qs, u"a=group:BUNDLE 0 1 2"_qs})
            QVERIFY2(kept.contains(stays), qPrintable(stays));
        QCOMPARE(sdpSections(kept).size(), 3);
        QVERIFY(kept.endsWith(u"\r\n"_qs));
    }

    void leavesASectionWithoutTheCodecAsItIs() {
        const QString h264Only =
            u"v=0\r\nm=video 9 RTP/SAVPF 102\r\na=rtpmap:102 H264/90000\r\n"_qs;
        QCOMPARE(keepOnlyCodecs(h264Only, u"opus"_qs, u"VP8"_qs), h264Only);
    }

    void givesBundleOnlySectionsAPort() {
        const QString made = u"v=0\r\na=group:BUNDLE audio0 video1\r\n"
                             "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\n"
                             "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=bundle-only\r\na=mid:video1\r\n"
                             "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=mid:declined\r\n"_qs;
        QCOMPARE(withoutBundleOnly(made),
                 u"v=0\r\na=group:BUNDLE audio0 video1\r\n"
                 "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\n"
                 "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video1\r\n"
                 "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=mid:declined\r\n"_qs);
    }

    void toleratesBareNewlinesAndNonsense_data() {
        QTest::addColumn<QString>("sdp");
        QTest::newRow("empty") << QString();
        QTest::newRow("no sections") << u"v=0\n"_qs;
        QTest::newRow("bare newlines") << u"v=0\nm=audio 9 RTP 111\na=rtpmap:111 opus/48000\n"_qs;
        QTest::newRow("broken rtpmap") << u"m=audio\na=rtpmap:\na=rtpmap:1\na=msid:\n"_qs;
    }
    void toleratesBareNewlinesAndNonsense() {
        QFETCH(QString, sdp);
        const QString kept = keepOnlyCodecs(sdp, u"opus"_qs, u"VP8"_qs);
        QCOMPARE(sdpSections(kept).size(), sdpSections(sdp).size());
        QCOMPARE(sdpSections(withoutBundleOnly(sdp)).size(), sdpSections(sdp).size());
    }
};

QTEST_GUILESS_MAIN(SdpSectionsTest)
#include "sdp_sections_test.moc"
