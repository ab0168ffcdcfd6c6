#include "data/audio_manifest.h"

#include <QTest>

namespace {

// The entries as "id file bytes [title] [url]" lines, or the error.
QString outline(const Result<QList<AudioEntry>>& entries) {
    if (!entries)
        return u"error: "_qs + entries.error();
    QStringList lines;
    for (const AudioEntry& entry : entries.value()) {
        QStringList parts{entry.lessonId, entry.file, QString::number(entry.bytes)};
        if (entry.title)
            parts.append(u"title="_qs + *entry.title);
        if (entry.url)
            parts.append(u"url="_qs + *entry.url);
        lines.append(parts.join(u' '));
    }
    return lines.join(u'\n');
}

} // namespace

class AudioManifestTest : public QObject {
    Q_OBJECT

private slots:
    void entries_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char* name, const char* document, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(document) << QString::fromUtf8(expected);
        };
        row("every field",
            R"({"lessons":[{"lesson_id":"dayu","file":"dayu.mp3","bytes":2048,"title":"大禹","url":"https://a.invalid/d.mp3"}]})",
            "dayu dayu.mp3 2048 title=大禹 url=https://a.invalid/d.mp3");
        row("id stands in for a missing lesson_id",
            R"({"lessons":[{"id":"xia"},{"lesson_id":null,"id":"tang"}]})", "xia  0\ntang  0");
        row("no lessons", R"({"lessons":null})", "");
        row("bytes truncated", R"({"lessons":[{"id":"a","bytes":1234.9},{"id":"b","bytes":-2.5}]})",
            "a  1234\nb  -2");
        row("bytes at the ends of the 64-bit range",
            R"({"lessons":[{"id":"a","bytes":9223372036854775807},{"id":"b","bytes":-9223372036854775808},{"id":"c","bytes":9.2233720368547748e18}]})",
            "a  9223372036854775807\nb  -9223372036854775808\nc  9223372036854774784");
        row("bytes as text fails the read", R"({"lessons":[{"id":"a","bytes":"12"}]})",
            "error: \"bytes\" is not a number");
        // Sizes no 64-bit integer holds; converting them was undefined behaviour.
        row("bytes beyond the range as an integer",
            R"({"lessons":[{"id":"a","bytes":9223372036854775808}]})",
            "error: \"bytes\" is out of range");
        row("bytes beyond the range as a float", R"({"lessons":[{"id":"a","bytes":-1e300}]})",
            "error: \"bytes\" is out of range");
        row("bytes at 2^63 as a float", R"({"lessons":[{"id":"a","bytes":9.2233720368547758e18}]})",
            "error: \"bytes\" is out of range");
        row("fuzzed manifest with a 27-digit size",
            "{\"lessons\": [\n  {\"lesson_ed\": \"dayu\", \"file\": \"dayu.mp3\", \"bytes\": "
            "222222222222222222221048576, \"titlerl\": \"https://example.invalid/dayu.mp3\"},\n"
            "  {\"id\": \"xia\", \"file\": \"xia.mpinvalid/dayu.mp3\"},\n  {\"i\": null},\n"
            "  {\"lesson_Id\": null, \"id\": \"tang\", \"file\": \"tang.mp3\"}\n]}\n",
            "error: \"bytes\" is out of range");
    }

    void entries() {
        QFETCH(QString, document);
        QFETCH(QString, expected);
        QCOMPARE(outline(parseAudioManifest(document)), expected);
    }
};

QTEST_GUILESS_MAIN(AudioManifestTest)
#include "audio_manifest_test.moc"
