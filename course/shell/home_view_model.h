#pragma once

#include "app_export.h"
#include "data/pending_course.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// State of the home page: the current tab and the one course data load of the run.
class APP_EXPORT HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(PendingCourse* course READ course CONSTANT)

public:
    static constexpr int tabCount = 3;

    explicit HomeViewModel(QObject* parent = nullptr);

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int index);

    PendingCourse* course() const { return m_course; }

    // Called once the window has shown its first frame; work that must not delay the first
    // frame (the automatic update check) starts from here, without being waited for.
    Q_INVOKABLE void onFirstFrame();

signals:
    void currentTabChanged();
    void afterFirstFrame();

private:
    int m_currentTab = 0;
    bool m_firstFrameDrawn = false;
    PendingCourse* m_course;
};
