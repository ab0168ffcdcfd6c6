#include "quiz/quiz_progress.h"

#include "data/lesson_handle.h"
#include "platform/platform.h"
#include "quiz/quiz_answers.h"

QuizProgressModel::QuizProgressModel(QObject* parent)
    : QAbstractListModel(parent) {
    connect(&QuizAnswers::instance(), &QuizAnswers::changed, this, &QuizProgressModel::rebuild);
}

void QuizProgressModel::setCourse(PendingCourse* course) {
    if (course == m_course)
        return;
    if (m_course)
        disconnect(m_course, nullptr, this, nullptr);
    m_course = course;
    if (m_course)
        connect(m_course, &PendingCourse::settled, this, &QuizProgressModel::rebuild);
    rebuild();
    emit courseChanged();
}

bool QuizProgressModel::ready() const {
    return m_course && m_course->status() == PendingCourse::Status::Ready;
}

void QuizProgressModel::rebuild() {
    QList<Row> rows;
    int done = 0;
    int quizzes = 0;
    if (ready()) {
        const PreferencesStore& store = *Platform::preferences();
        for (const Era& era : m_course->eras()) {
            Row header{&era};
            QList<Row> lessons;
            for (const Lesson& lesson : era.lessons) {
                const QList<QuizQuestion> questions = quizQuestions(lesson.id);
                if (questions.isEmpty())
                    continue;
                ++header.total;
                if (QuizAnswers::allRight(questions,
                                          QuizAnswers::read(store, lesson.id, questions))) {
                    ++header.done;
                    lessons.append(Row{&era, &lesson});
                }
            }
            if (header.total == 0)
                continue;
            done += header.done;
            quizzes += header.total;
            rows.append(header);
            rows.append(lessons);
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_doneCount = done;
    m_quizCount = quizzes;
    endResetModel();
    emit rowsRebuilt();
}

int QuizProgressModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuizProgressModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.lesson ? u"lesson"_qs : u"era"_qs;
    case TextRole:
        if (row.lesson)
            return row.lesson->zhTitle().isEmpty() ? row.lesson->zhName() : row.lesson->zhTitle();
        return zhFirst(row.era->name);
    case DetailRole:
        if (row.lesson)
            return row.lesson->zhTitle().isEmpty() ? QString() : row.lesson->zhName();
        return u"%1 / %2 课全对"_qs.arg(row.done).arg(row.total);
    default:
        return {};
    }
}

QHash<int, QByteArray> QuizProgressModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "title"}, {DetailRole, "detail"}};
}

QVariant QuizProgressModel::lessonAt(int row) const {
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).lesson || !m_course)
        return {};
    return QVariant::fromValue(LessonHandle(m_course->sharedEras(), m_rows.at(row).lesson));
}
