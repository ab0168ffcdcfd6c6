#pragma once

#include "app_export.h"
#include "data/course.h"

#include <QMetaType>

#include <memory>

// A lesson as screens pass it to one another: it keeps the catalogue it belongs to alive.
class APP_EXPORT LessonHandle {
public:
    LessonHandle() = default;
    LessonHandle(std::shared_ptr<const Eras> eras, const Lesson* lesson)
        : m_eras(std::move(eras))
        , m_lesson(lesson) {}

    bool isValid() const { return m_lesson != nullptr; }
    const Lesson& lesson() const { return *m_lesson; }

private:
    std::shared_ptr<const Eras> m_eras;
    const Lesson* m_lesson = nullptr;
};

Q_DECLARE_METATYPE(LessonHandle)
