#include "lesson/native_reader_model.h"

#include "data/reader.h"
#include "data/real_img_data.h"
#include "lesson/reader_native.h"
#include "platform/platform.h"

namespace {

QVariantMap tableItem(const Json& section, SectionKind kind) {
    const BodyTable table = bodyTable(section);
    if (table.isEmpty())
        return {};
    qsizetype widest = table.heading.size();
    for (const QStringList& row : table.rows)
        widest = std::max(widest, row.size());
    // Comparison tables give the first column one share and every other 2.2; the West's
    // tables share the width equally. Rows shorter than the widest are padded with empty
    // cells, so the grid stays aligned.
    const int columns = std::max(table.columnCount, int(widest));
    QVariantList shares;
    for (int column = 0; column < columns; ++column)
        shares.append(kind == SectionKind::Compare && column > 0 ? 2.2 : 1.0);
    QVariantList cells;
    const auto addRow = [&](const QStringList& row, bool heading) {
        for (int column = 0; column < columns; ++column) {
            const QString text = column < row.size() ? row.at(column) : QString();
            cells.append(QVariantMap{{u"html"_qs, markupHtml(text, heading)},
                                     {u"heading"_qs, heading},
                                     {u"share"_qs, shares.at(column)}});
        }
    };
    if (!table.heading.isEmpty())
        addRow(table.heading, true);
    for (const QStringList& row : table.rows)
        addRow(row, false);
    return {{u"columns"_qs, columns}, {u"shares"_qs, shares}, {u"cells"_qs, cells}};
}

QVariantMap insetItem(const Lesson& lesson, int sectionIndex) {
    const auto inset = findInset(lesson.id, sectionIndex);
    if (!inset)
        return {};
    return {
        {u"image"_qs, Platform::assets()->url(inset->imagePath)},
        {u"caption"_qs, inset->caption},
        {u"why"_qs, inset->why},
        {u"note"_qs, inset->note},
    };
}

} // namespace

NativeReaderModel::NativeReaderModel(QObject* parent)
    : QAbstractListModel(parent) {
    loadArtefacts();
}

void NativeReaderModel::loadArtefacts() {
    QCoro::connect(RealImgData::ensureLoaded(), this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    });
}

void NativeReaderModel::setLesson(const QVariant& lesson) {
    beginResetModel();
    m_lesson = lesson.value<LessonHandle>();
    endResetModel();
    emit lessonChanged();
}

int NativeReaderModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_lesson.isValid())
        return 0;
    return int(m_lesson.lesson().sections.size()) + 2;
}

QVariant NativeReaderModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Lesson& lesson = m_lesson.lesson();
    const int last = rowCount() - 1;
    if (role == KindRole)
        return index.row() == 0 ? u"title"_qs : index.row() == last ? u"zi"_qs : u"section"_qs;
    if (role != ItemRole)
        return {};
    if (index.row() == 0)
        return titleItem(lesson);
    if (index.row() == last)
        return ziItem(lesson);
    return sectionItem(lesson, index.row() - 1);
}

QHash<int, QByteArray> NativeReaderModel::roleNames() const {
    return {{KindRole, "kind"}, {ItemRole, "item"}};
}

QVariantMap NativeReaderModel::titleItem(const Lesson& lesson) {
    const QString title = lesson.zhTitle();
    const QString tag = lesson.zhTag();
    return {
        {u"title"_qs, title.isEmpty() ? lesson.zhName() : title},
        {u"tagLine"_qs, tag.isEmpty() ? QString() : u"课程标签 · "_qs + tag},
    };
}

QVariantMap NativeReaderModel::sectionItem(const Lesson& lesson, int sectionIndex) {
    const Json& section = lesson.sections.at(sectionIndex);
    const SectionKind kind = sectionKindOf(section);
    QVariantMap item{{u"type"_qs, sectionTypeName(kind)},
                     {u"empty"_qs, drawsNothing(section)},
                     {u"inset"_qs, insetItem(lesson, sectionIndex)}};
    const QString text = textValue(member(section, "t"));
    switch (kind) {
    case SectionKind::Subhead:
    case SectionKind::Label:
        item.insert(u"text"_qs, text);
        break;
    case SectionKind::Think:
        item.insert(u"html"_qs, markupHtml(thinkQuestion(section)));
        item.insert(u"hint"_qs, thinkHint(section));
        break;
    case SectionKind::Vocab: {
        QStringList lines;
        for (const QString& line : vocabLines(section))
            lines.append(markupHtml(line));
        item.insert(u"lines"_qs, lines);
        break;
    }
    case SectionKind::Compare:
        item.insert(u"table"_qs, tableItem(section, kind));
        break;
    case SectionKind::West:
        item.insert(u"html"_qs, text.isEmpty() ? QString() : markupHtml(text));
        item.insert(u"table"_qs, tableItem(section, kind));
        break;
    case SectionKind::Parent:
    case SectionKind::Paragraph:
        item.insert(u"html"_qs, markupHtml(text));
        break;
    }
    return item;
}

QVariantMap NativeReaderModel::ziItem(const Lesson& lesson) {
    const auto entry = TtsExtras::ziForLesson(lesson.id);
    if (!entry)
        return {};
    const QString pinyin = jsonText(member(*entry, "py"));
    QStringList forms;
    if (const Json& font = member(*entry, "font"); font.is_array()) {
        for (const Json& line : font)
            forms.append(jsonText(line));
    }
    QStringList texts;
    for (const char* key : {"glyph", "meaning", "history", "archaeo"}) {
        const Json& value = member(*entry, key);
        if (value.is_string() && !jsonText(value).isEmpty())
            texts.append(jsonText(value));
    }
    return {
        {u"heading"_qs,
         u"一字一世界 · 本课主题字"_qs + (pinyin.isEmpty() ? QString() : u" "_qs + pinyin)},
        {u"word"_qs, jsonText(member(*entry, "word"))},
        {u"forms"_qs, forms},
        {u"texts"_qs, texts},
    };
}
