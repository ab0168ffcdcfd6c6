#pragma once

#include "app_export.h"
#include "base/json.h"
#include "platform/asset_bundle.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The artefacts shown under lesson sections, read once per run from realimg-data.js.
class APP_EXPORT RealImgData {
public:
    // Loads the data unless a load was started before, on a later turn of the event loop;
    // a request made while the load is under way completes with it. Errors leave the data
    // empty, unreported, and are not tried again.
    static QCoro::Task<> ensureLoaded(std::shared_ptr<const AssetBundle> assets);
    static QCoro::Task<> ensureLoaded();
    static void loadFromString(const QString& text);

    // The first inset object of the lesson whose `sec` is the index as a number.
    static std::optional<Json> insetAt(const QString& lessonId, int sectionIndex);
    static std::optional<Json> objectOf(const QString& ref);

    static const Json& objects();
    static const Json& insets();
    static void resetForTesting();
};

// What the inset under one section shows.
struct APP_EXPORT ArtefactInset {
    QString imagePath; // an asset path
    QString caption;
    QString why;
    QString note;
};

APP_EXPORT std::optional<ArtefactInset> findInset(const QString& lessonId, int sectionIndex);
