// Throughput of the start-up work: parsing the course data and extracting the script
// literals, on inputs many times the size of the shipped ones, and the speech text of a
// course twenty times the shipped one. Prints the median of 5 runs in processor time, which
// other work on the machine disturbs less than wall time. Name parts to run only those:
//   course_bench [parse] [literals] [speech] [lesson]

#include "data/course.h"
#include "data/lesson_handle.h"
#include "data/reader.h"
#include "lesson/native_reader_model.h"
#include "platform/asset_bundle.h"
#include "speech/tts_plan.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double medianSeconds(const std::function<void()>& work) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const std::clock_t start = std::clock();
        work();
        runs.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

void report(const char* what, qsizetype bytes, double seconds) {
    std::printf("%-40s %6.1f MB in %7.3f s: %7.1f MB/s\n", what, bytes / 1e6, seconds,
                bytes / 1e6 / seconds);
}

// The shipped eras repeated, with fresh ids, until the document reaches `target` bytes.
QByteArray bigCourse(const Json& eras, qsizetype target) {
    Json big = Json::array();
    qsizetype size = 0;
    for (int copy = 0; size < target; ++copy) {
        for (Json era : eras) {
            era["id"] = toStd(QStringLiteral("%1-%2").arg(jsonText(era["id"])).arg(copy));
            size += qsizetype(era.dump().size());
            big.push_back(std::move(era));
        }
    }
    return QByteArray::fromStdString(big.dump());
}

// The shipped character entries repeated under new keys, in one literal with bare keys.
QString bigZi(const Json& words, qsizetype target) {
    QString text =
        QStringLiteral("var QUORIN_ZI_THEME = { l0: \"k0\" };\nvar QUORIN_ZI_WORDS = {\n");
    qsizetype bytes = 0;
    for (int copy = 0; bytes < target; ++copy) {
        for (const auto& [key, entry] : words.items()) {
            QString line = QStringLiteral("  \"%1-%2\": {").arg(fromStd(key)).arg(copy);
            for (const auto& [field, value] : entry.items())
                line += QStringLiteral(" %1: %2,").arg(fromStd(field), dumpJson(value));
            line += QStringLiteral(" }, // entry %1\n").arg(copy);
            bytes += line.toUtf8().size();
            text += line;
        }
    }
    return text + QStringLiteral("};\n");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList parts = app.arguments().mid(1);
    const auto wanted = [&](const char* part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    FolderAssetBundle assets(QStringLiteral(COURSE_SHIPPED_DATA_DIR));

    const auto course = assets.readText(QStringLiteral("assets/data.json"));
    const auto zi = assets.readText(QStringLiteral("assets/reader/zi.js"));
    if (!course || !zi) {
        std::fprintf(stderr, "shipped assets missing; build the course_assets target first\n");
        return 1;
    }

    if (wanted("parse")) {
        const QString bigCourseText =
            QString::fromUtf8(bigCourse(parseJson(course.value()).value(), 10'000'000));
        const qsizetype courseBytes = bigCourseText.toUtf8().size();
        report("CourseData::parse", courseBytes,
               medianSeconds([&] { (void)CourseData::parse(bigCourseText); }));
    }

    if (wanted("literals")) {
        TtsExtras::loadFromStrings(zi.value(), std::nullopt, std::nullopt);
        const QString bigZiText = bigZi(*TtsExtras::wordTable(), 5'000'000);
        const qsizetype ziBytes = bigZiText.toUtf8().size();
        report("TtsExtras::extractJsObject (zi.js)", ziBytes, medianSeconds([&] {
                   (void)TtsExtras::extractJsObject(bigZiText, QStringLiteral("QUORIN_ZI_WORDS"));
               }));
    }
    if (!wanted("speech") && !wanted("lesson"))
        return 0;

    // Speech text and chunk planning over a course 20 times the shipped one.
    const auto world = assets.readText(QStringLiteral("assets/reader/world.js"));
    const auto quiz = assets.readText(QStringLiteral("assets/reader/quiz.js"));
    TtsExtras::resetForTesting();
    TtsExtras::loadFromStrings(zi.value(), world.value(), quiz.value());
    const QList<Lesson> shipped = CourseData::flat(CourseData::parse(course.value()).value());
    QList<Lesson> lessons;
    for (int copy = 0; copy < 20; ++copy)
        lessons.append(shipped);
    if (wanted("lesson")) {
        // What opening each lesson asks of the body's model: every item's display data, once
        // with the blocks a lesson body always had, once with all of them.
        const auto eras = std::make_shared<const Eras>(CourseData::parse(course.value()).value());
        QList<LessonHandle> handles;
        for (int copy = 0; copy < 20; ++copy) {
            for (const Era& era : *eras) {
                for (const Lesson& lesson : era.lessons)
                    handles.append(LessonHandle(eras, &lesson));
            }
        }
        const double sectionsOnly = medianSeconds([&] {
            for (const LessonHandle& handle : handles) {
                const Lesson& lesson = handle.lesson();
                (void)NativeReaderModel::titleItem(lesson);
                for (int i = 0; i < int(lesson.sections.size()); ++i)
                    (void)NativeReaderModel::sectionItem(lesson, i);
                (void)NativeReaderModel::ziItem(lesson);
            }
        });
        const double allBlocks = medianSeconds([&] {
            NativeReaderModel model;
            for (const LessonHandle& handle : handles) {
                model.setLesson(QVariant::fromValue(handle));
                for (int row = 0; row < model.rowCount(); ++row)
                    (void)model.data(model.index(row), NativeReaderModel::ItemRole);
            }
        });
        for (const auto& [what, seconds] :
             {std::pair{"lesson items: title, sections, zi", sectionsOnly},
              std::pair{"lesson items: every block", allBlocks}})
            std::printf("%-40s %6lld lessons in %7.3f s: %7.2f ms per lesson\n", what,
                        static_cast<long long>(handles.size()), seconds,
                        seconds * 1000 / handles.size());
    }
    if (!wanted("speech"))
        return 0;

    QStringList texts;
    const double speechSeconds = medianSeconds([&] {
        texts.clear();
        for (const Lesson& lesson : lessons) {
            texts.append(lesson.ttsText());
            (void)tts::planChunks(texts.last());
        }
    });
    // Where the time goes (regular expressions, mostly) is for a profiler to say:
    //   valgrind --tool=callgrind ./build/benchmarks/course_bench
    std::printf("%-40s %6lld lessons in %7.3f s: %7.0f lessons/s\n", "Lesson::ttsText + planChunks",
                static_cast<long long>(lessons.size()), speechSeconds,
                lessons.size() / speechSeconds);
    return 0;
}
