#include "data/real_img_data.h"

#include "data/reader.h"
#include "platform/platform.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace {

// Tells the readers that asked while the one load of the run was under way that it is done.
class LoadFinished : public QObject {
    Q_OBJECT
signals:
    void finished();
};

struct Data {
    Json objects = Json::object();
    Json insets = Json::object();
    bool started = false;
    bool finished = false;
};

Data& data() {
    static Data instance;
    return instance;
}

LoadFinished& loadFinished() {
    static LoadFinished instance;
    return instance;
}

void addAll(Json& target, const Json& source) {
    if (!source.is_object())
        return;
    for (const auto& [key, value] : source.items())
        target[key] = value;
}

} // namespace

QCoro::Task<> RealImgData::ensureLoaded() {
    return ensureLoaded(Platform::assets());
}

QCoro::Task<> RealImgData::ensureLoaded(std::shared_ptr<const AssetBundle> assets) {
    if (data().finished)
        co_return;
    if (data().started) {
        co_await qCoro(&loadFinished(), &LoadFinished::finished);
        co_return;
    }
    data().started = true;
    // Read on a later turn of the event loop: the lesson body is drawn first and redrawn
    // with its insets when they are there.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const auto text = assets->readText(QStringLiteral("assets/reader/realimg-data.js"));
    if (text)
        loadFromString(text.value());
    data().finished = true;
    emit loadFinished().finished();
}

void RealImgData::loadFromString(const QString& text) {
    const auto root = TtsExtras::extractJsObject(text, QStringLiteral("QUORIN_REALIMG_DATA"));
    if (!root)
        return;
    addAll(data().objects, member(*root, "objects"));
    addAll(data().insets, member(*root, "insets"));
}

std::optional<Json> RealImgData::insetAt(const QString& lessonId, int sectionIndex) {
    const Json& list = member(data().insets, toStd(lessonId).c_str());
    if (!list.is_array())
        return std::nullopt;
    for (const Json& inset : list) {
        const Json& sec = member(inset, "sec");
        if (sec.is_number() && sec.get<double>() == double(sectionIndex))
            return inset;
    }
    return std::nullopt;
}

std::optional<Json> RealImgData::objectOf(const QString& ref) {
    const Json& object = member(data().objects, toStd(ref).c_str());
    return object.is_object() ? std::optional<Json>(object) : std::nullopt;
}

const Json& RealImgData::objects() {
    return data().objects;
}
const Json& RealImgData::insets() {
    return data().insets;
}
void RealImgData::resetForTesting() {
    data() = Data{};
}

std::optional<ArtefactInset> findInset(const QString& lessonId, int sectionIndex) {
    const auto inset = RealImgData::insetAt(lessonId, sectionIndex);
    if (!inset)
        return std::nullopt;
    const Json& ref = member(*inset, "ref");
    if (ref.is_null())
        return std::nullopt;
    const auto artefact = RealImgData::objectOf(jsonText(ref));
    if (!artefact)
        return std::nullopt;
    const Json& file = member(*artefact, "f");
    if (file.is_null())
        return std::nullopt;
    const Json& cap = member(*artefact, "cap");
    return ArtefactInset{
        QStringLiteral("assets/reader/img/") + jsonText(file),
        jsonText(cap.is_null() ? member(*artefact, "name") : cap),
        jsonText(member(*inset, "why")),
        jsonText(member(*artefact, "note")),
    };
}

#include "real_img_data.moc"
