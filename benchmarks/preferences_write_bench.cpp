// The time of one preferences write on the user-interface thread, with a realistic file: 50
// notes of 200 characters, 50 feedback reports and a cached lecture schedule. Every keystroke
// in a note and every step of the speed slider is such a write (through a temporary file, a
// flush to disk and a rename).
//
//   cmake --build build --target preferences_write_bench
//   ./build/benchmarks/preferences_write_bench [WRITES] [FOLDER]
//
// FOLDER (a fresh temporary folder unless told) decides the disk that is measured.

#include "base/json.h"
#include "notes/notes_service.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString chineseText(int length, int seed) {
    static const QString pool =
        u"大禹治水三过家门而不入黄河长江夏商周秦汉唐宋元明清读后感想问题"_qs;
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(pool.at((i * 7 + seed * 13) % pool.size()));
    return text;
}

void fill(PreferencesStore& store) {
    Json notes = Json::object();
    for (int i = 0; i < 50; ++i)
        notes[toStd(u"lesson-%1"_qs.arg(i))] = toStd(chineseText(200, i));
    store.set(u"lesson_notes"_qs, dumpJson(notes));

    QStringList reports;
    for (int i = 0; i < 50; ++i) {
        Json item = Json::object();
        item["kind"] = "typo";
        item["detail"] = toStd(chineseText(120, i));
        item["lessonId"] = toStd(u"lesson-%1"_qs.arg(i));
        item["quote"] = "";
        item["at"] = "2026-03-05T09:07:08.123";
        reports.append(dumpJson(item));
    }
    store.set(u"wb_feedback_pending"_qs, reports);

    Json lectures = Json::array();
    for (int i = 0; i < 40; ++i) {
        Json lecture = Json::object();
        lecture["id"] = toStd(u"lecture-%1"_qs.arg(i));
        lecture["title"] = toStd(chineseText(24, i));
        lecture["summary"] = toStd(chineseText(160, i + 1));
        lecture["scheduled_at"] = "2026-03-05T19:30:00+08:00";
        lecture["class_id"] = toStd(u"lesson-%1"_qs.arg(i));
        lecture["replay_url"] = "https://media.example.org/replay/lecture.m3u8";
        lectures.push_back(lecture);
    }
    Json schedule = Json::object();
    schedule["classes"] = lectures;
    store.set(u"quorin_jiangxi_v1"_qs, dumpJson(schedule));
    store.set(u"quorin_jiangxi_fetched_v1"_qs, qint64(1772674028123));
    for (const char* key : {"reader_size", "reader_weight", "reader_theme", "reader_font"})
        store.set(QString::fromLatin1(key), u"medium"_qs);
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double share) { return ms[std::size_t(share * double(ms.size() - 1))]; };
    std::printf("%-34s median %6.2f ms   p95 %6.2f ms   max %6.2f ms   (%zu writes)\n", what,
                at(0.5), at(0.95), ms.back(), ms.size());
}

std::vector<double> timed(int writes, const std::function<void(int)>& write) {
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < writes; ++i) {
        clock.start();
        write(i);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int writes = std::max(10, arguments.value(1, u"200"_qs).toInt());
    QTemporaryDir temporary(arguments.size() > 2
                                ? QDir(arguments.at(2)).filePath(u"prefs-XXXXXX"_qs)
                                : QDir::tempPath() + u"/prefs-XXXXXX"_qs);
    if (!temporary.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = temporary.filePath(u"preferences.json"_qs);
    auto store = std::make_shared<JsonFilePreferences>(path);
    fill(*store);
    std::printf("preferences file: %lld bytes in %s\n", QFileInfo(path).size(),
                qPrintable(temporary.path()));

    NotesService notes(store);
    QString typed = chineseText(150, 3);
    report("a keystroke in a note", timed(writes, [&](int i) {
               typed.append(QChar(u'字' + i % 50));
               QCoro::waitFor(notes.set(u"lesson-7"_qs, typed));
           }));
    report("a step of the speed slider",
           timed(writes, [&](int i) { store->set(u"tts_rate"_qs, 0.28 + 0.01 * (i % 44)); }));
    return 0;
}
