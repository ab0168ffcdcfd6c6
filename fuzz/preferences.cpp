// The preferences file as the store finds it on disk (course/platform/preferences.cpp):
// read every setting the application keeps, then write one, which rewrites the whole file.

#include "platform/preferences.h"
#include "fuzz_input.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString& preferencesPath() {
    static QString path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtMessages();
    static QTemporaryDir folder;
    preferencesPath() = folder.filePath(QStringLiteral("preferences.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QFile file(preferencesPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the preferences file");
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    JsonFilePreferences store(preferencesPath());
    for (const char* key : {"reader_theme", "reader_size", "reader_font", "reader_weight",
                            "tts_rate", "update_only_wifi", "wb_audio_done", "lesson_notes"})
        static_cast<void>(store.value(QString::fromLatin1(key)));
    static_cast<void>(store.set(QStringLiteral("reader_size"), qint64(3)));
    return 0;
}
