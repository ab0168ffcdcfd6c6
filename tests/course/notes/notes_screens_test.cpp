#include "app_window.h"
#include "catalog/catalog.h"
#include "data/reader.h"
#include "notes/notes_service.h"
#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "test_assets.h"

#include <QInputMethodEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The preferences as they are, counting the reads of the notes.
class CountingPreferences : public PreferencesStore {
public:
    explicit CountingPreferences(std::shared_ptr<PreferencesStore> inner)
        : m_inner(std::move(inner)) {}
    std::optional<PrefValue> value(const QString& key) const override {
        if (key == u"lesson_notes"_qs)
            ++notesReads;
        return m_inner->value(key);
    }
    Result<void> setValue(const QString& key, std::optional<PrefValue> value) override {
        return m_inner->setValue(key, std::move(value));
    }
    mutable int notesReads = 0;

private:
    std::shared_ptr<PreferencesStore> m_inner;
};
} // namespace

// The note of a lesson as a reader keeps it: typed in the lesson's editor, kept when the
// lesson closes, listed in the personal tab.
class NotesScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem* root() { return m_view->rootObject(); }
    QQuickItem* navigation() { return root()->findChild<QQuickItem*>(u"navigation"_qs); }
    QQuickItem* current() { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QQuickItem* find(const QString& name) {
        QQuickItem* overlay = m_view->contentItem();
        return findItem(overlay, name);
    }
    void commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(m_view->focusObject(), &event);
    }
    void waitUntilSettled() { QTRY_VERIFY(!navigation()->property("busy").toBool()); }

    void openLesson(int row) {
        auto* catalogueScreen = root()->findChild<QQuickItem*>(u"courseTab"_qs);
        auto* catalog = catalogueScreen->property("catalog").value<CatalogModel*>();
        QTRY_VERIFY(catalog->isIndexed());
        QMetaObject::invokeMethod(catalogueScreen, "openLesson", Q_ARG(QVariant, row));
        QTRY_COMPARE(navigation()->property("depth").toInt(), 2);
        waitUntilSettled();
    }

private slots:
    void initTestCase() {
        useShippedCourse(m_home.filePath(u"preferences.json"_qs));
        NotesService::setInstance(nullptr);
    }
    void init() {
        QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs));
        m_view = std::make_unique<QQuickView>();
        QVERIFY(openApplication(*m_view, QSize(1000, 700)));
    }
    void cleanup() { m_view.reset(); }

    // The screen keeps the note once read: a second opening starts from it.
    void theEditorOpenedTwiceAsksTheStoreOnce() {
        auto counting = std::make_shared<CountingPreferences>(Platform::preferences());
        NotesService::setInstance(std::make_unique<NotesService>(counting));
        const auto restore = qScopeGuard([] { NotesService::setInstance(nullptr); });
        auto* catalog = root()
                            ->findChild<QQuickItem*>(u"courseTab"_qs)
                            ->property("catalog")
                            .value<CatalogModel*>();
        QTRY_VERIFY(catalog->isIndexed());
        QMetaObject::invokeMethod(catalog, "toggleAll");
        QTRY_VERIFY(!catalog->allFolded());
        openLesson(1);
        for (int opening = 0; opening < 2; ++opening) {
            clickItem(*m_view, findItem(current(), u"noteButton"_qs));
            QTRY_VERIFY(find(u"noteField"_qs) && find(u"noteField"_qs)->hasActiveFocus());
            QPointer<QQuickItem> field = find(u"noteField"_qs);
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
            QTRY_VERIFY(field && !field->isVisible());
        }
        QCOMPARE(counting->notesReads, 1);
    }

    void theEditorSavesWhileTypingAndTheNoteOutlivesTheLesson() {
        auto* catalogueScreen = root()->findChild<QQuickItem*>(u"courseTab"_qs);
        auto* catalog = catalogueScreen->property("catalog").value<CatalogModel*>();
        QTRY_VERIFY(catalog->isIndexed());
        QMetaObject::invokeMethod(catalog, "toggleAll");
        QTRY_VERIFY(!catalog->allFolded());
        openLesson(1);
        const QString lessonId =
            current()->property("viewModel").value<QObject*>()->property("lessonId").toString();

        clickItem(*m_view, findItem(current(), u"noteButton"_qs));
        QTRY_VERIFY(find(u"noteField"_qs) && find(u"noteField"_qs)->hasActiveFocus());
        QPointer<QQuickItem> field = find(u"noteField"_qs);
        for (const QChar typed : u"读后感"_qs) // as an input method commits Chinese
            commit(typed);
        // Saved at every keystroke, without pressing anything.
        QTRY_COMPARE(QCoro::waitFor(NotesService::instance().get(lessonId)), u"读后感"_qs);

        // Closing the lesson with the editor open keeps the note; reopening shows it.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!field->isVisible());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigation()->property("depth").toInt(), 1);
        waitUntilSettled();
        openLesson(1);
        clickItem(*m_view, findItem(current(), u"noteButton"_qs));
        QTRY_VERIFY(find(u"noteField"_qs));
        field = find(u"noteField"_qs);
        QTRY_COMPARE(field->property("text").toString(), u"读后感"_qs);

        // The personal tab lists it and opens it.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!field->isVisible());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(navigation()->property("depth").toInt(), 1);
        waitUntilSettled();
        auto* tabBar = root()->findChild<QQuickItem*>(u"tabBar"_qs);
        clickItem(*m_view, itemAt(tabBar, "itemAt", 2));
        auto* entry = root()->findChild<QQuickItem*>(u"notesEntry"_qs);
        QTRY_VERIFY(entry->isVisible());
        clickItem(*m_view, entry);
        QTRY_COMPARE(navigation()->property("depth").toInt(), 2);
        waitUntilSettled();
        auto* list = findItem(current(), u"notesList"_qs);
        QTRY_COMPARE(list->property("count").toInt(), 1);
        clickItem(*m_view, itemAt(list, "itemAtIndex", 0));
        QTRY_COMPARE(navigation()->property("depth").toInt(), 3);
        QTRY_COMPARE(
            current()->property("viewModel").value<QObject*>()->property("lessonId").toString(),
            lessonId);
    }
};

QTEST_MAIN(NotesScreensTest)
#include "notes_screens_test.moc"
