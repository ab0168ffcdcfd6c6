#include "catalog/catalog.h"

#include "controls/app_palette.h"
#include "data/lesson_handle.h"
#include "platform/platform.h"
#include "quiz/quiz_answers.h"

#include <QRegularExpression>

QColor eraColor(const std::optional<QString>& color) {
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]+$"));
    if (!color)
        return palette::primary;
    const QString digits = trimText(QString(*color).remove(u'#'));
    bool ok = false;
    const qulonglong value = hexDigits.match(digits).hasMatch() ? digits.toULongLong(&ok, 16) : 0;
    if (!ok)
        return palette::primary;
    return QColor::fromRgb(QRgb(0xFF000000u | (value & 0xFFFFFFu)));
}

QString normalizedQuery(const QString& text) {
    return trimText(text).toLower();
}

bool lessonMatches(const Lesson& lesson, const QString& query) {
    const QString haystack =
        (lesson.zhTitle() + lesson.zhName() + lesson.enTitle() + lesson.enName()).toLower();
    return haystack.contains(query);
}

CatalogModel::CatalogModel(QObject* parent)
    : QAbstractListModel(parent) {
    connect(&QuizAnswers::instance(), &QuizAnswers::changed, this, &CatalogModel::onQuizAnswered);
}

void CatalogModel::onQuizAnswered(const QString& lessonId) {
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).lesson && m_shown.at(i).lesson->id == lessonId)
            emit dataChanged(index(i), index(i), {QuizDoneRole});
    }
}

void CatalogModel::setCourse(PendingCourse* course) {
    if (course == m_course)
        return;
    if (m_course)
        disconnect(m_course, nullptr, this, nullptr);
    m_course = course;
    if (m_course) {
        connect(m_course, &PendingCourse::settled, this, &CatalogModel::onCourseSettled);
        onCourseSettled();
    }
    emit courseChanged();
}

void CatalogModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    const QString before = normalizedQuery(m_query);
    m_query = query;
    emit queryChanged();
    if (normalizedQuery(m_query) != before)
        reset(searching() ? searchRows() : foldedRows());
}

void CatalogModel::onCourseSettled() {
    if (m_course && m_course->status() == PendingCourse::Status::Failed)
        emit rowsRebuilt();
    else
        indexCourse();
}

CatalogModel::BodyState CatalogModel::bodyState() const {
    if (m_course && m_course->status() == PendingCourse::Status::Failed)
        return Failed;
    if (!isIndexed())
        return Loading;
    return noMatch() ? NoMatch : List;
}

void CatalogModel::indexCourse() {
    if (!m_course || m_course->status() != PendingCourse::Status::Ready)
        return;
    const auto eras = m_course->sharedEras();
    if (eras == m_indexed)
        return;
    m_indexed = eras;
    m_allLessons.clear();
    m_folded.clear();
    for (const Era& era : *eras) {
        m_folded.insert(era.id);
        for (const Lesson& lesson : era.lessons)
            m_allLessons.append(&lesson);
    }
    reset(searching() ? searchRows() : foldedRows());
}

bool CatalogModel::allFolded() const {
    if (!m_indexed)
        return true;
    return std::all_of(m_indexed->begin(), m_indexed->end(),
                       [this](const Era& era) { return m_folded.contains(era.id); });
}

QList<CatalogModel::Row> CatalogModel::foldedRows() const {
    QList<Row> rows;
    if (!m_indexed)
        return rows;
    for (const Era& era : *m_indexed) {
        rows.append({&era, nullptr});
        if (m_folded.contains(era.id))
            continue;
        for (const Lesson& lesson : era.lessons)
            rows.append({nullptr, &lesson});
    }
    return rows;
}

QList<CatalogModel::Row> CatalogModel::searchRows() const {
    QList<Row> rows;
    const QString query = normalizedQuery(m_query);
    for (const Lesson* lesson : m_allLessons) {
        if (lessonMatches(*lesson, query))
            rows.append({nullptr, lesson});
    }
    return rows;
}

void CatalogModel::reset(QList<Row> rows) {
    beginResetModel();
    m_shown = std::move(rows);
    endResetModel();
    emit rowsRebuilt();
}

// Inserts and removes only the lesson rows under the headers that changed, so the list
// keeps its place and its other rows.
void CatalogModel::showFoldedRows() {
    if (searching()) {
        emit rowsRebuilt();
        return;
    }
    const QList<Row> target = foldedRows();
    int row = 0;
    for (const Row& header : target) {
        if (!header.era)
            continue;
        while (row < m_shown.size() && m_shown.at(row).era != header.era)
            ++row;
        if (row == m_shown.size())
            return reset(target);
        const qsizetype shownLessons = std::find_if(m_shown.begin() + row + 1, m_shown.end(),
                                                    [](const Row& r) { return r.era; }) -
                                       (m_shown.begin() + row + 1);
        const bool folded = m_folded.contains(header.era->id);
        if (folded && shownLessons > 0) {
            beginRemoveRows({}, row + 1, int(row + shownLessons));
            m_shown.remove(row + 1, shownLessons);
            endRemoveRows();
        } else if (!folded && shownLessons == 0 && !header.era->lessons.isEmpty()) {
            const int count = int(header.era->lessons.size());
            beginInsertRows({}, row + 1, row + count);
            for (int i = 0; i < count; ++i)
                m_shown.insert(row + 1 + i, Row{nullptr, &header.era->lessons.at(i)});
            endInsertRows();
        }
        emit dataChanged(index(row), index(row), {FoldedRole});
        ++row;
    }
    emit rowsRebuilt();
}

void CatalogModel::toggleEra(const QString& eraId) {
    if (!m_indexed)
        return;
    if (!m_folded.remove(eraId))
        m_folded.insert(eraId);
    showFoldedRows();
}

void CatalogModel::toggleAll() {
    if (!m_indexed)
        return;
    if (allFolded()) {
        m_folded.clear();
    } else {
        for (const Era& era : *m_indexed)
            m_folded.insert(era.id);
    }
    showFoldedRows();
}

QVariant CatalogModel::lessonAt(int row) const {
    if (row < 0 || row >= m_shown.size() || !m_shown.at(row).lesson)
        return {};
    return QVariant::fromValue(LessonHandle(m_indexed, m_shown.at(row).lesson));
}

int CatalogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_shown.at(index.row());
    if (row.era) {
        switch (role) {
        case KindRole:
            return QStringLiteral("era");
        case EraIdRole:
            return row.era->id;
        case EraNameRole:
            return zhFirst(row.era->name);
        case EraColorRole:
            return eraColor(row.era->color);
        case LessonCountRole:
            return int(row.era->lessons.size());
        case FoldedRole:
            return m_folded.contains(row.era->id);
        default:
            return {};
        }
    }
    switch (role) {
    case KindRole:
        return QStringLiteral("lesson");
    case EraIdRole:
        return row.lesson->eraId;
    case TitleRole:
        return row.lesson->zhTitle();
    case NameRole:
        return row.lesson->zhName();
    case MinutesRole:
        return row.lesson->minutes ? QString::number(*row.lesson->minutes) + u"′"_qs : QString();
    case QuizDoneRole:
        return QuizAnswers::allRight(*Platform::preferences(), row.lesson->id);
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogModel::roleNames() const {
    return {
        {KindRole, "kind"},
        {EraIdRole, "eraId"},
        {EraNameRole, "eraName"},
        {EraColorRole, "eraColor"},
        {LessonCountRole, "lessonCount"},
        {FoldedRole, "folded"},
        {TitleRole, "title"},
        {NameRole, "name"},
        {MinutesRole, "minutes"},
        {QuizDoneRole, "quizDone"},
    };
}
