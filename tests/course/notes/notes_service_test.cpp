#include "notes/notes_service.h"

#include <QTemporaryDir>
#include <QTest>

// Notes as stored: as typed, in the order written, and robust to what the store holds.
class NotesServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<JsonFilePreferences> m_prefs;
    std::unique_ptr<NotesService> m_notes;

    QString stored() const {
        return JsonFilePreferences(m_prefs->filePath())
            .get<QString>(u"lesson_notes"_qs)
            .value()
            .value_or(QString());
    }
    QStringList ids() { return QCoro::waitFor(m_notes->writtenIds()); }
    void set(const QString& id, const QString& text) { QCoro::waitFor(m_notes->set(id, text)); }
    QString get(const QString& id) { return QCoro::waitFor(m_notes->get(id)); }

private slots:
    void init() {
        QFile::remove(m_dir.filePath(u"preferences.json"_qs));
        m_prefs = std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs));
        m_notes = std::make_unique<NotesService>(m_prefs);
    }

    void notesAreKeptAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("spaces around letters") << u"  abc  "_qs << true;
        QTest::newRow("line breaks inside") << u"第一行\n第二行\n"_qs << true;
        QTest::newRow("only spaces and line breaks") << u"  \n \r\n\t"_qs << false;
        QTest::newRow("ideographic space and BOM") << u"\u3000\uFEFF\u3000"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    void notesAreKeptAsTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        set(u"dayu"_qs, u"旧的"_qs);
        set(u"dayu"_qs, typed);
        QCOMPARE(get(u"dayu"_qs), kept ? typed : QString());
        QCOMPARE(ids(), kept ? QStringList{u"dayu"_qs} : QStringList());
    }

    void listOrderFollowsWriting() {
        set(u"a"_qs, u"A"_qs);
        set(u"b"_qs, u"B"_qs);
        set(u"c"_qs, u"C"_qs);
        QCOMPARE(ids(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
        set(u"a"_qs, u"A again"_qs);
        QCOMPARE(ids(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
        set(u"a"_qs, u" "_qs);
        set(u"a"_qs, u"A once more"_qs);
        QCOMPARE(ids(), (QStringList{u"b"_qs, u"c"_qs, u"a"_qs}));
        // The stored text keeps that order too, for the next run.
        QVERIFY(stored().indexOf(u"\"b\""_qs) < stored().indexOf(u"\"a\""_qs));
    }

    void aBurstOfKeystrokesEndsAsTheLastText() {
        QString typed;
        for (int key = 0; key < 200; ++key) {
            typed += QChar(u'一' + key);
            m_notes->set(u"dayu"_qs, typed); // not waited for, as the editor does
        }
        NotesService reopened(std::make_shared<JsonFilePreferences>(m_prefs->filePath()));
        QCOMPARE(QCoro::waitFor(reopened.get(u"dayu"_qs)), typed);
    }

    void unreadableStoredNotes_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("array") << u"[\"dayu\"]"_qs;
        QTest::newRow("not JSON") << u"dayu: 笔记"_qs;
        QTest::newRow("empty text") << QString();
    }
    void unreadableStoredNotes() {
        QFETCH(QString, stored);
        QVERIFY(m_prefs->set(u"lesson_notes"_qs, stored));
        QCOMPARE(get(u"dayu"_qs), QString());
        QVERIFY(ids().isEmpty());
        set(u"fuhao"_qs, u"妇好"_qs);
        QCOMPARE(this->stored(), u"{\"fuhao\":\"妇好\"}"_qs);
    }

    void valuesOfOtherTypesReadAsText() {
        QVERIFY(m_prefs->set(u"lesson_notes"_qs, u"{\"a\":null,\"b\":12,\"c\":\"x\"}"_qs));
        QCOMPARE(get(u"a"_qs), u"null"_qs);
        QCOMPARE(get(u"b"_qs), u"12"_qs);
        QCOMPARE(get(u"missing"_qs), QString());
        QCOMPARE(ids(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    }
};

QTEST_GUILESS_MAIN(NotesServiceTest)
#include "notes_service_test.moc"
