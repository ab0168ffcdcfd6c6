#include "quiz/quiz_model.h"

#include "platform/platform.h"
#include "quiz/quiz_answers.h"

#include <QDebug>

QuizModel::QuizModel(QObject* parent)
    : QAbstractListModel(parent) {}

void QuizModel::setLessonId(const QString& lessonId) {
    if (lessonId == m_lessonId)
        return;
    beginResetModel();
    m_lessonId = lessonId;
    m_questions = quizQuestions(lessonId);
    m_chosen = QuizAnswers::read(*Platform::preferences(), lessonId, m_questions);
    endResetModel();
    emit lessonIdChanged();
    emit answersChanged();
}

int QuizModel::answeredCount() const {
    return int(std::count_if(m_chosen.begin(), m_chosen.end(), [](int c) { return c >= 0; }));
}

bool QuizModel::allRight() const {
    return QuizAnswers::allRight(m_questions, m_chosen);
}

QString QuizModel::summary() const {
    if (m_questions.isEmpty() || answeredCount() < m_questions.size())
        return {};
    int markable = 0;
    int right = 0;
    for (qsizetype i = 0; i < m_questions.size(); ++i) {
        if (!m_questions.at(i).markable())
            continue;
        ++markable;
        right += m_chosen.at(i) == m_questions.at(i).answer ? 1 : 0;
    }
    if (markable == 0)
        return u"全部答完了"_qs;
    if (right == markable)
        return u"全部答对了，真棒！"_qs;
    return u"答对 %1 题，共 %2 题"_qs.arg(right).arg(markable);
}

int QuizModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_questions.size());
}

QString QuizModel::numberText(int question) {
    return u"第%1题"_qs.arg(question + 1);
}

QVariantList QuizModel::optionsOf(int question) const {
    const QuizQuestion& q = m_questions.at(question);
    const int chosen = m_chosen.at(question);
    QVariantList options;
    for (int i = 0; i < q.options.size(); ++i) {
        // open, chosen (no known answer), right, wrong, answer (the right one, not chosen),
        // or other (answered, neither chosen nor right).
        QString state = u"open"_qs;
        QString mark;
        QString stateText;
        if (chosen >= 0) {
            if (!q.markable())
                state = i == chosen ? u"chosen"_qs : u"other"_qs;
            else if (i == chosen && i == q.answer)
                state = u"right"_qs;
            else if (i == chosen)
                state = u"wrong"_qs;
            else if (i == q.answer)
                state = u"answer"_qs;
            else
                state = u"other"_qs;
        }
        if (state == u"right"_qs) {
            mark = u"✓"_qs;
            stateText = u"回答正确"_qs;
        } else if (state == u"wrong"_qs) {
            mark = u"✗"_qs;
            stateText = u"回答错误，正确答案是：%1"_qs.arg(q.options.at(q.answer));
        } else if (state == u"answer"_qs) {
            mark = u"✓"_qs;
            stateText = u"正确答案"_qs;
        } else if (state == u"chosen"_qs) {
            stateText = u"已选择"_qs;
        }
        options.append(QVariantMap{{u"text"_qs, q.options.at(i)},
                                   {u"state"_qs, state},
                                   {u"mark"_qs, mark},
                                   {u"stateText"_qs, stateText}});
    }
    return options;
}

QString QuizModel::verdictOf(int question) const {
    const QuizQuestion& q = m_questions.at(question);
    const int chosen = m_chosen.at(question);
    if (chosen < 0)
        return {};
    if (!q.markable())
        return u"已作答"_qs;
    if (chosen == q.answer)
        return u"回答正确"_qs;
    return u"回答错误，正确答案是：%1"_qs.arg(q.options.at(q.answer));
}

QVariant QuizModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const QuizQuestion& q = m_questions.at(row);
    switch (role) {
    case NumberRole:
        return numberText(row);
    case QuestionRole:
        return q.question;
    case OptionsRole:
        return optionsOf(row);
    case VerdictRole:
        return verdictOf(row);
    case VerdictMarkRole:
        if (m_chosen.at(row) < 0 || !q.markable())
            return QString();
        return m_chosen.at(row) == q.answer ? u"✓"_qs : u"✗"_qs;
    case ExplanationRole:
        return m_chosen.at(row) >= 0 ? q.explanation : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuizModel::roleNames() const {
    return {{NumberRole, "number"},           {QuestionRole, "question"},
            {OptionsRole, "options"},         {VerdictRole, "verdict"},
            {VerdictMarkRole, "verdictMark"}, {ExplanationRole, "explanation"}};
}

void QuizModel::choose(int question, int option) {
    if (question < 0 || question >= m_questions.size() || m_chosen.at(question) >= 0 ||
        option < 0 || option >= m_questions.at(question).options.size())
        return;
    m_chosen[question] = option;
    emit dataChanged(index(question), index(question));
    emit answersChanged();
    store();
}

void QuizModel::retry() {
    if (answeredCount() == 0)
        return;
    m_chosen.fill(-1);
    emit dataChanged(index(0), index(rowCount() - 1));
    emit answersChanged();
    store();
}

void QuizModel::store() {
    // The answers on screen stay as chosen even when they cannot be kept; the child is told.
    const auto written =
        QuizAnswers::instance().write(*Platform::preferences(), m_lessonId, m_chosen);
    const QString message = written ? QString() : u"答题记录没能存到本机，下次打开要重新作答"_qs;
    if (!written)
        qWarning().noquote() << "Quiz answers not stored:" << written.error();
    if (message != m_message) {
        m_message = message;
        emit messageChanged();
    }
}
