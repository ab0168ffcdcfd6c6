#include "platform/platform.h"

#include "platform/livekit/livekit_room_client.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {
std::shared_ptr<AssetBundle>& assetsSlot() {
    static std::shared_ptr<AssetBundle> slot;
    return slot;
}
std::shared_ptr<PreferencesStore>& preferencesSlot() {
    static std::shared_ptr<PreferencesStore> slot;
    return slot;
}
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> slot;
    return slot;
}
std::shared_ptr<ProcessRunner>& processRunnerSlot() {
    static std::shared_ptr<ProcessRunner> slot;
    return slot;
}
std::shared_ptr<HttpClient>& httpClientSlot() {
    static std::shared_ptr<HttpClient> slot;
    return slot;
}
std::shared_ptr<ConnectivityProbe>& connectivitySlot() {
    static std::shared_ptr<ConnectivityProbe> slot;
    return slot;
}
std::shared_ptr<FileRevealer>& fileRevealerSlot() {
    static std::shared_ptr<FileRevealer> slot;
    return slot;
}
std::shared_ptr<SpeechEngine>& speechEngineSlot() {
    static std::shared_ptr<SpeechEngine> slot;
    return slot;
}
std::shared_ptr<AudioPlayer>& audioPlayerSlot() {
    static std::shared_ptr<AudioPlayer> slot;
    return slot;
}
QString& documentsSlot() {
    static QString slot;
    return slot;
}
std::shared_ptr<UrlLauncher>& urlLauncherSlot() {
    static std::shared_ptr<UrlLauncher> slot;
    return slot;
}
RoomClientFactory& roomClientsSlot() {
    static RoomClientFactory slot;
    return slot;
}
} // namespace

QString Platform::dataFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

std::shared_ptr<AssetBundle> Platform::assets() {
    auto& slot = assetsSlot();
    if (!slot)
        slot = std::make_shared<FolderAssetBundle>(dataFolder());
    return slot;
}

void Platform::setAssets(std::shared_ptr<AssetBundle> assets) {
    assetsSlot() = std::move(assets);
}

std::shared_ptr<PreferencesStore> Platform::preferences() {
    auto& slot = preferencesSlot();
    if (!slot)
        slot = std::make_shared<JsonFilePreferences>(JsonFilePreferences::defaultFilePath());
    return slot;
}

void Platform::setPreferences(std::shared_ptr<PreferencesStore> preferences) {
    preferencesSlot() = std::move(preferences);
}

std::shared_ptr<Clock> Platform::clock() {
    auto& slot = clockSlot();
    if (!slot)
        slot = std::make_shared<SystemClock>();
    return slot;
}

void Platform::setClock(std::shared_ptr<Clock> clock) {
    clockSlot() = std::move(clock);
}

std::shared_ptr<ProcessRunner> Platform::processRunner() {
    auto& slot = processRunnerSlot();
    if (!slot)
        slot = std::make_shared<SystemProcessRunner>();
    return slot;
}

void Platform::setProcessRunner(std::shared_ptr<ProcessRunner> runner) {
    processRunnerSlot() = std::move(runner);
}

std::shared_ptr<HttpClient> Platform::httpClient() {
    auto& slot = httpClientSlot();
    if (!slot)
        slot = std::make_shared<NetworkHttpClient>();
    return slot;
}

void Platform::setHttpClient(std::shared_ptr<HttpClient> client) {
    httpClientSlot() = std::move(client);
}

std::shared_ptr<ConnectivityProbe> Platform::connectivity() {
    auto& slot = connectivitySlot();
    if (!slot)
        slot = std::make_shared<SystemConnectivityProbe>();
    return slot;
}

void Platform::setConnectivity(std::shared_ptr<ConnectivityProbe> probe) {
    connectivitySlot() = std::move(probe);
}

std::shared_ptr<FileRevealer> Platform::fileRevealer() {
    auto& slot = fileRevealerSlot();
    if (!slot)
        slot = createSystemFileRevealer(processRunner());
    return slot;
}

void Platform::setFileRevealer(std::shared_ptr<FileRevealer> revealer) {
    fileRevealerSlot() = std::move(revealer);
}

std::shared_ptr<SpeechEngine> Platform::speechEngine() {
    auto& slot = speechEngineSlot();
    if (!slot)
        slot = createSystemSpeechEngine();
    return slot;
}

void Platform::setSpeechEngine(std::shared_ptr<SpeechEngine> engine) {
    speechEngineSlot() = std::move(engine);
}

std::shared_ptr<AudioPlayer> Platform::audioPlayer() {
    auto& slot = audioPlayerSlot();
    if (!slot)
        slot = createSystemAudioPlayer();
    return slot;
}

void Platform::setAudioPlayer(std::shared_ptr<AudioPlayer> player) {
    audioPlayerSlot() = std::move(player);
}

QString Platform::documentsFolder() {
    const QString& chosen = documentsSlot();
    if (!chosen.isEmpty())
        return chosen;
    // Qt's test mode moves the data folders under ~/.qttest but leaves the documents where
    // they are; tests keep out of the user's documents too.
    if (QStandardPaths::isTestModeEnabled())
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               u"/Documents"_qs;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Platform::setDocumentsFolder(QString folder) {
    documentsSlot() = std::move(folder);
}

std::shared_ptr<UrlLauncher> Platform::urlLauncher() {
    auto& slot = urlLauncherSlot();
    if (!slot)
        slot = std::make_shared<DesktopUrlLauncher>();
    return slot;
}

void Platform::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) {
    urlLauncherSlot() = std::move(launcher);
}

RoomClientFactory Platform::roomClients() {
    auto& slot = roomClientsSlot();
    if (!slot)
        slot = createLiveKitRoomClient;
    return slot;
}

void Platform::setRoomClients(RoomClientFactory factory) {
    roomClientsSlot() = std::move(factory);
}
