#include "course_check.h"

#include "answer_positions.h"
#include "assets_folder.h"
#include "base/ecma_regex.h"
#include "body_sentences.h"
#include "data/audio_manifest.h"
#include "data/course.h"
#include "data/reader.h"
#include "data/real_img_data.h"
#include "lesson/reader_native.h"
#include "literal_diagnosis.h"
#include "quiz_explanations.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kCourseFile = QStringLiteral("data.json");
const QString kZiFile = QStringLiteral("reader/zi.js");
const QString kWorldFile = QStringLiteral("reader/world.js");
const QString kQuizFile = QStringLiteral("reader/quiz.js");
const QString kImagesFile = QStringLiteral("reader/realimg-data.js");
const QString kManifestFile = QStringLiteral("data/audio_manifest.json");

class Checker {
public:
    Checker(const QString& dir, const CheckOptions& options)
        : m_assets(dir)
        , m_options(options) {}

    Problems run() {
        const auto lessons = checkCourse();
        const auto zi = read(kZiFile);
        const auto world = read(kWorldFile);
        const auto quiz = read(kQuizFile);
        if (zi)
            checkZi(*zi);
        if (world)
            requireLiteral(*world, kWorldFile, QStringLiteral("QUORIN_WORLD"));
        if (quiz)
            requireLiteral(*quiz, kQuizFile, QStringLiteral("QUORIN_QUIZ"));
        // The same tables the application builds, for the per-lesson checks below.
        TtsExtras::resetForTesting();
        TtsExtras::loadFromStrings(zi, world, quiz);
        if (lessons) {
            for (const Lesson& lesson : *lessons)
                checkLesson(lesson);
            checkTableKeys(*lessons);
            if (const auto& quizTable = TtsExtras::quizTable()) {
                m_problems.append(answerPositionProblems(*lessons, *quizTable, kQuizFile));
                m_problems.append(
                    quizExplanationProblems(*lessons, *quizTable, kQuizFile, questionLines(quiz)));
            }
        }
        // Without a course, the files are still checked on their own.
        checkImages(lessons.value_or(QList<Lesson>()), lessons.has_value());
        checkManifest(lessons.value_or(QList<Lesson>()), lessons.has_value());
        return m_problems;
    }

private:
    void add(Problem::Severity severity, const QString& file, const QString& lessonId,
             const QString& message, int line = 0, int column = 0) {
        m_problems.append({severity, file, line, column, lessonId, message});
    }
    void error(const QString& file, const QString& lessonId, const QString& message, int line = 0) {
        add(Problem::Severity::Error, file, lessonId, message, line);
    }
    void warning(const QString& file, const QString& lessonId, const QString& message,
                 int line = 0) {
        add(Problem::Severity::Warning, file, lessonId, message, line);
    }

    std::optional<QString> read(const QString& file) {
        auto text = m_assets.readText(file);
        if (!text) {
            error(file, {}, text.error());
            return std::nullopt;
        }
        return std::move(text).value();
    }

    // A JSON document, with the decoder's line and column on failure.
    std::optional<Json> readJson(const QString& file, const QString& text) {
        auto decoded = parseJson(text);
        if (decoded)
            return std::move(decoded).value();
        static const QRegularExpression position(QStringLiteral("line (\\d+), column (\\d+)"));
        const auto match = position.match(decoded.error());
        add(Problem::Severity::Error, file, {}, decoded.error(),
            match.hasMatch() ? match.captured(1).toInt() : 0,
            match.hasMatch() ? match.captured(2).toInt() : 0);
        return std::nullopt;
    }

    // The line of the lesson's id in the course file; `occurrence` counts duplicates.
    int lessonLine(const QString& lessonId, int occurrence = 0) const {
        auto matches =
            ecma::regex(
                QStringLiteral("\"id\"\\s*:\\s*\"%1\"").arg(QRegularExpression::escape(lessonId)))
                .globalMatch(m_courseText);
        for (int seen = 0; matches.hasNext(); ++seen) {
            const auto match = matches.next();
            if (seen == occurrence)
                return lineAndColumn(m_courseText, match.capturedStart()).first;
        }
        return 0;
    }

    std::optional<QList<Lesson>> checkCourse() {
        const auto text = read(kCourseFile);
        if (!text)
            return std::nullopt;
        m_courseText = *text;
        const auto document = readJson(kCourseFile, *text);
        if (!document)
            return std::nullopt;
        if (!document->is_array()) {
            error(kCourseFile, {}, u"the top level is not an array of eras"_qs);
            return std::nullopt;
        }
        for (const Json& era : *document) {
            if (!era.is_object()) {
                warning(kCourseFile, {}, u"an era entry is not an object and is skipped"_qs);
                continue;
            }
            const Json& lessons = member(era, "lessons");
            if (!lessons.is_array())
                continue;
            for (const Json& lesson : lessons) {
                if (!lesson.is_object())
                    warning(kCourseFile, {},
                            QStringLiteral("era %1: a lesson entry is not an object and is skipped")
                                .arg(jsonText(member(era, "id"))));
            }
        }
        const QList<Lesson> lessons = CourseData::flat(CourseData::parse(*text).value());
        QHash<QString, int> seen;
        for (const Lesson& lesson : lessons) {
            if (lesson.id.isEmpty())
                error(kCourseFile, {},
                      QStringLiteral("lesson \"%1\" has no id").arg(lesson.zhTitle()));
            else if (const int earlier = seen.value(lesson.id); earlier > 0)
                error(kCourseFile, lesson.id, u"duplicate lesson id"_qs,
                      lessonLine(lesson.id, earlier));
            ++seen[lesson.id];
        }
        return lessons;
    }

    void checkLesson(const Lesson& lesson) {
        const int line = lessonLine(lesson.id);
        if (lesson.zhTitle().isEmpty() && lesson.zhName().isEmpty())
            warning(kCourseFile, lesson.id, u"no title or name to show"_qs, line);
        int index = 0;
        for (const Json& section : lesson.sections) {
            const QString where = QStringLiteral("section %1: ").arg(index++);
            if (!section.is_object()) {
                warning(kCourseFile, lesson.id, where + u"not an object"_qs, line);
                continue;
            }
            const Json& type = member(section, "type");
            if (!type.is_null() && !isKnownSectionType(jsonText(type)))
                warning(
                    kCourseFile, lesson.id,
                    where +
                        QStringLiteral("type \"%1\" is drawn as a paragraph").arg(jsonText(type)),
                    line);
            if (drawsNothing(section))
                warning(kCourseFile, lesson.id, where + u"draws nothing"_qs, line);
        }
        m_problems.append(longBodySentences(lesson, kCourseFile, line, m_options.maxSentence));
        if (!TtsExtras::ziForLesson(lesson.id))
            warning(kZiFile, lesson.id, u"no theme character"_qs);
        if (!lesson.worldText())
            warning(kWorldFile, lesson.id, u"no world comparison"_qs);
        if (!lesson.quizText())
            warning(kQuizFile, lesson.id, u"no quiz"_qs);
    }

    std::optional<Json> checkDeclaration(const QString& text, qsizetype start, const QString& file,
                                         const QString& name, bool lessonKeyed) {
        const LiteralCheck check = checkLiteral(text, start, {file, name, 1, lessonKeyed});
        m_problems.append(check.problems);
        return check.object;
    }

    // Where the literal assigned to `name` starts, if it is declared.
    static std::optional<qsizetype> declarationEnd(const QString& text, const QString& name) {
        const auto match = ecma::regex(name + u"\\s*=\\s*"_qs).match(text);
        if (!match.hasMatch())
            return std::nullopt;
        return match.capturedEnd();
    }

    std::optional<Json> requireLiteral(const QString& text, const QString& file,
                                       const QString& name, bool lessonKeyed = true) {
        const auto start = declarationEnd(text, name);
        if (!start) {
            error(file, {}, name + u" is not declared"_qs);
            return std::nullopt;
        }
        return checkDeclaration(text, *start, file, name, lessonKeyed);
    }

    // The line of each quiz question, by lesson id.
    static QHash<QString, QList<int>> questionLines(const std::optional<QString>& quiz) {
        const auto start = quiz ? declarationEnd(*quiz, u"QUORIN_QUIZ"_qs) : std::nullopt;
        return start ? entryObjectLines(*quiz, *start, 1) : QHash<QString, QList<int>>();
    }

    void checkZi(const QString& text) {
        requireLiteral(text, kZiFile, QStringLiteral("QUORIN_ZI_THEME"));
        requireLiteral(text, kZiFile, QStringLiteral("QUORIN_ZI_WORDS"), false);
        if (ecma::regex(u"QUORIN_ZI_OVERRIDE\\s*=\\s*"_qs).match(text).hasMatch())
            requireLiteral(text, kZiFile, QStringLiteral("QUORIN_ZI_OVERRIDE"));
        for (const QString& name : {u"theme"_qs, u"words"_qs}) {
            auto matches = ecma::regex(u"var\\s+"_qs + name + u"\\s*=\\s*"_qs).globalMatch(text);
            while (matches.hasNext())
                checkDeclaration(text, matches.next().capturedEnd(), kZiFile, u"var "_qs + name,
                                 name == u"theme"_qs);
        }
    }

    void checkTableKeys(const QList<Lesson>& lessons) {
        QSet<QString> ids;
        for (const Lesson& lesson : lessons)
            ids.insert(lesson.id);
        const auto unknownKeys = [&](const std::optional<Json>& table, const QString& file,
                                     const QString& what) {
            if (!table)
                return;
            for (const auto& [key, value] : table->items()) {
                if (!ids.contains(fromStd(key)))
                    warning(file, fromStd(key),
                            what + u" for a lesson that is not in the course"_qs);
            }
        };
        unknownKeys(TtsExtras::themeTable(), kZiFile, u"theme character"_qs);
        unknownKeys(TtsExtras::overrideTable(), kZiFile, u"character override"_qs);
        unknownKeys(TtsExtras::worldTable(), kWorldFile, u"world comparison"_qs);
        unknownKeys(TtsExtras::quizTable(), kQuizFile, u"quiz"_qs);
        if (const auto& theme = TtsExtras::themeTable(); theme && TtsExtras::wordTable()) {
            for (const auto& [lessonId, character] : theme->items()) {
                if (character.is_string() &&
                    !member(*TtsExtras::wordTable(),
                            character.get_ref<const std::string&>().c_str())
                         .is_object())
                    warning(kZiFile, fromStd(lessonId),
                            QStringLiteral("theme character %1 has no entry in the character table")
                                .arg(jsonText(character)));
            }
        }
    }

    void checkImages(const QList<Lesson>& lessons, bool courseLoaded) {
        const auto text = read(kImagesFile);
        if (!text ||
            !requireLiteral(*text, kImagesFile, QStringLiteral("QUORIN_REALIMG_DATA"), false))
            return;
        RealImgData::resetForTesting();
        RealImgData::loadFromString(*text);
        QHash<QString, const Lesson*> byId;
        for (const Lesson& lesson : lessons) {
            if (!byId.contains(lesson.id)) // the application finds the first
                byId.insert(lesson.id, &lesson);
        }
        for (const auto& [key, insets] : RealImgData::insets().items()) {
            if (!courseLoaded)
                break;
            const QString lessonId = fromStd(key);
            const Lesson* lesson = byId.value(lessonId);
            if (!lesson) {
                error(kImagesFile, lessonId, u"insets for a lesson that is not in the course"_qs);
                continue;
            }
            if (!insets.is_array()) {
                error(kImagesFile, lessonId, u"the insets are not an array"_qs);
                continue;
            }
            QSet<double> sections;
            for (const Json& inset : insets)
                checkInset(*lesson, inset, sections);
        }
        for (const auto& [key, artefact] : RealImgData::objects().items())
            checkImageFile(fromStd(key), artefact);
    }

    void checkInset(const Lesson& lesson, const Json& inset, QSet<double>& sections) {
        if (!inset.is_object()) {
            error(kImagesFile, lesson.id, u"an inset is not an object"_qs);
            return;
        }
        const Json& sec = member(inset, "sec");
        const QString ref = jsonText(member(inset, "ref"));
        const QString what = QStringLiteral("inset %1: ").arg(ref);
        if (!sec.is_number() || sec.get<double>() != std::floor(sec.get<double>()) ||
            sec.get<double>() < 0 || sec.get<double>() >= double(lesson.sections.size()))
            error(kImagesFile, lesson.id,
                  what + QStringLiteral("section index %1 is missing from the lesson")
                             .arg(jsonText(sec)));
        else if (sections.contains(sec.get<double>()))
            warning(kImagesFile, lesson.id,
                    what +
                        QStringLiteral("section %1 already has an inset; only the first is shown")
                            .arg(jsonText(sec)));
        else
            sections.insert(sec.get<double>());
        const auto artefact =
            member(inset, "ref").is_null() ? std::nullopt : RealImgData::objectOf(ref);
        if (!artefact)
            error(kImagesFile, lesson.id, what + u"no such object"_qs);
        else if (member(*artefact, "f").is_null())
            error(kImagesFile, lesson.id, what + u"the object has no image file"_qs);
    }

    void checkImageFile(const QString& key, const Json& artefact) {
        const Json& file = member(artefact, "f");
        if (!artefact.is_object() || file.is_null())
            return;
        const QString path = m_assets.root() + u"/reader/img/"_qs + jsonText(file);
        const QString what = QStringLiteral("object %1: image %2 ").arg(key, jsonText(file));
        if (!QFileInfo::exists(path)) {
            error(kImagesFile, {}, what + u"is missing"_qs);
            return;
        }
        QImageReader reader(path);
        if (reader.read().isNull())
            error(kImagesFile, {}, what + u"does not decode: "_qs + reader.errorString());
    }

    void checkManifest(const QList<Lesson>& lessons, bool courseLoaded) {
        const auto text = read(kManifestFile);
        if (!text || !readJson(kManifestFile, *text))
            return;
        const auto entries = parseAudioManifest(*text);
        if (!entries) {
            error(kManifestFile, {},
                  entries.error() + u"; the application ignores the whole manifest"_qs);
            return;
        }
        QSet<QString> ids;
        for (const Lesson& lesson : lessons)
            ids.insert(lesson.id);
        for (const AudioEntry& entry : entries.value()) {
            if (courseLoaded && !ids.contains(entry.lessonId))
                error(kManifestFile, entry.lessonId,
                      u"recording for a lesson that is not in the course"_qs);
            if (entry.file.contains(u'/') || entry.file.contains(u'\\'))
                error(kManifestFile, entry.lessonId, u"the file must be a plain file name"_qs);
        }
    }

    AssetsFolder m_assets;
    CheckOptions m_options;
    QString m_courseText;
    Problems m_problems;
};

} // namespace

Problems checkCourseAssets(const QString& assetsDir, const CheckOptions& options) {
    return Checker(assetsDir, options).run();
}
