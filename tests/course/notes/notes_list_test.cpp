#include "data/pending_course.h"
#include "notes/notes_list.h"
#include "notes/notes_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Which lessons the notes list shows, and when.
class NotesListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QStringList titles(const NotesListViewModel& list) {
        QStringList shown;
        for (const QVariant& row : list.rows())
            shown.append(row.toMap()[u"title"_qs].toString());
        return shown;
    }

private slots:
    void init() {
        QFile::remove(m_dir.filePath(u"preferences.json"_qs));
        auto prefs = std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs));
        NotesService::setInstance(std::make_unique<NotesService>(prefs));
        for (const char* id : {"qi", "nowhere", "dayu"})
            QCoro::waitFor(NotesService::instance().set(QString::fromLatin1(id), u"笔记"_qs));
    }
    void cleanup() { NotesService::setInstance(nullptr); }

    void notesInNoteOrderOnceTheCourseIsThere() {
        PendingCourse course;
        NotesListViewModel list;
        list.setCourse(&course);
        QVERIFY(list.rows().isEmpty()); // still loading
        course.settle(CourseData::parse(uR"([
            {"id": "xia", "lessons": [{"id": "dayu", "title": {"zh": "大禹治水"}},
                                      {"id": "qi", "title": {"zh": "启"}}]},
            {"id": "shang", "lessons": [{"id": "dayu", "title": {"zh": "后来的大禹"}}]}])"_qs));
        // Unknown ids are left out; a later lesson with the same id wins.
        QTRY_COMPARE(titles(list), (QStringList{u"启"_qs, u"后来的大禹"_qs}));

        // Loaded once: a note written now shows the next time the list opens.
        QCoro::waitFor(NotesService::instance().set(u"qi"_qs, u" "_qs));
        QTest::qWait(20);
        QCOMPARE(list.rows().size(), 2);
        NotesListViewModel reopened;
        reopened.setCourse(&course);
        QTRY_COMPARE(titles(reopened), QStringList{u"后来的大禹"_qs});
    }

    void aFailedCourseShowsNoNotes() {
        PendingCourse course;
        course.settle(Result<Eras>::fail(u"assets/data.json: missing"_qs));
        NotesListViewModel list;
        QSignalSpy changed(&list, &NotesListViewModel::rowsChanged);
        list.setCourse(&course);
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(list.rows().isEmpty());
    }
};

QTEST_GUILESS_MAIN(NotesListTest)
#include "notes_list_test.moc"
