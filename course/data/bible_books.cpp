#include "data/lesson_speech.h"

#include <QHash>

#include <algorithm>

namespace {

struct Book {
    const char16_t* fullName;
    std::initializer_list<const char16_t*> abbreviations;
};

// The Bible's 66 books and the Quran, each with the short forms readers write.
const Book kBooks[] = {
    {u"创世记", {u"创"}},
    {u"出埃及记", {u"出"}},
    {u"利未记", {u"利"}},
    {u"民数记", {u"民"}},
    {u"申命记", {u"申"}},
    {u"约书亚记", {u"约书亚", u"书"}},
    {u"士师记", {u"士"}},
    {u"路得记", {u"得"}},
    {u"撒母耳记上", {u"撒上"}},
    {u"撒母耳记下", {u"撒下"}},
    {u"列王纪上", {u"王上"}},
    {u"列王纪下", {u"王下"}},
    {u"历代志上", {u"代上"}},
    {u"历代志下", {u"代下"}},
    {u"以斯拉记", {u"拉"}},
    {u"尼希米记", {u"尼"}},
    {u"以斯帖记", {u"以斯帖", u"斯"}},
    {u"约伯记", {u"伯"}},
    {u"诗篇", {u"诗"}},
    {u"箴言", {u"箴"}},
    {u"传道书", {u"传"}},
    {u"雅歌", {u"歌"}},
    {u"以赛亚书", {u"赛"}},
    {u"耶利米书", {u"耶"}},
    {u"耶利米哀歌", {u"哀"}},
    {u"以西结书", {u"结"}},
    {u"但以理书", {u"但"}},
    {u"何西阿书", {u"何"}},
    {u"约珥书", {u"珥"}},
    {u"阿摩司书", {u"摩"}},
    {u"俄巴底亚书", {u"俄"}},
    {u"约拿书", {u"拿"}},
    {u"弥迦书", {u"弥"}},
    {u"那鸿书", {u"鸿"}},
    {u"哈巴谷书", {u"哈"}},
    {u"西番雅书", {u"番"}},
    {u"哈该书", {u"该"}},
    {u"撒迦利亚书", {u"亚"}},
    {u"玛拉基书", {u"玛"}},
    {u"马太福音", {u"太"}},
    {u"马可福音", {u"可"}},
    {u"路加福音", {u"路"}},
    {u"约翰福音", {u"约"}},
    {u"使徒行传", {u"徒"}},
    {u"罗马书", {u"罗"}},
    {u"哥林多前书", {u"林前"}},
    {u"哥林多后书", {u"林后"}},
    {u"加拉太书", {u"加"}},
    {u"以弗所书", {u"弗"}},
    {u"腓立比书", {u"腓"}},
    {u"歌罗西书", {u"西"}},
    {u"帖撒罗尼迦前书", {u"帖前"}},
    {u"帖撒罗尼迦后书", {u"帖后"}},
    {u"提摩太前书", {u"提前"}},
    {u"提摩太后书", {u"提后"}},
    {u"提多书", {u"多"}},
    {u"腓利门书", {u"门"}},
    {u"希伯来书", {u"来"}},
    {u"雅各书", {u"雅"}},
    {u"彼得前书", {u"彼前"}},
    {u"彼得后书", {u"彼后"}},
    {u"约翰一书", {u"约一"}},
    {u"约翰二书", {u"约二"}},
    {u"约翰三书", {u"约三"}},
    {u"犹大书", {u"犹"}},
    {u"启示录", {u"启"}},
    {u"古兰经", {u"古兰"}},
};

QStringList byLengthLongestFirst(QStringList names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return names;
}

} // namespace

namespace speech {

const QHash<QString, QString>& bibleBooks() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> books;
        for (const Book& book : kBooks) {
            const QString full = QString::fromUtf16(book.fullName);
            books.insert(full, full);
            for (const char16_t* abbreviation : book.abbreviations)
                books.insert(QString::fromUtf16(abbreviation), full);
        }
        return books;
    }();
    return table;
}

const QStringList& bookNames() {
    static const QStringList names = byLengthLongestFirst(bibleBooks().keys());
    return names;
}

const QStringList& chapterNames() {
    // A one-character name, or one of these, followed by a number is too often not a
    // chapter reference (提前3天, 约一3个).
    static const QStringList names = [] {
        const QStringList excluded = {u"提前"_qs, u"约一"_qs, u"约二"_qs, u"约三"_qs};
        QStringList kept;
        for (const QString& name : bibleBooks().keys()) {
            if (name.size() >= 2 && !excluded.contains(name))
                kept.append(name);
        }
        return byLengthLongestFirst(kept);
    }();
    return names;
}

} // namespace speech
