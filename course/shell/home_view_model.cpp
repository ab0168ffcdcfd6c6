#include "shell/home_view_model.h"

#include "platform/platform.h"

HomeViewModel::HomeViewModel(QObject* parent)
    : QObject(parent)
    , m_course(new PendingCourse(this)) {
    m_course->start(Platform::assets());
}

void HomeViewModel::setCurrentTab(int index) {
    if (index < 0 || index >= tabCount || index == m_currentTab)
        return;
    m_currentTab = index;
    emit currentTabChanged();
}

void HomeViewModel::onFirstFrame() {
    if (m_firstFrameDrawn)
        return;
    m_firstFrameDrawn = true;
    emit afterFirstFrame();
}
