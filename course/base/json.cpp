#include "base/json.h"

std::string toStd(const QString& text) {
    return text.toStdString();
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString dumpJson(const Json& value, int indent) {
    return fromStd(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const Json& value) {
    if (value.is_string())
        return fromStd(value.get_ref<const std::string&>());
    if (value.is_null())
        return {};
    return dumpJson(value);
}

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isNonBlankString(const Json& value) {
    return value.is_string() && !trimText(jsonText(value)).isEmpty();
}

namespace {
bool isTrimmable(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}
} // namespace

QString trimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}
