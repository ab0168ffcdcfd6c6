#include "platform/speechd/speechd_voices.h"

#include <QDir>
#include <QFile>
#include <QSet>

QList<SpeechdVoice> parseVoiceList(QByteArrayView reply) {
    QList<SpeechdVoice> voices;
    qsizetype at = 0;
    while (at < reply.size()) {
        qsizetype end = reply.indexOf('\n', at);
        if (end < 0)
            end = reply.size();
        QByteArrayView line = reply.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Data lines carry a dash after the code; the closing "249 OK …" line a space.
        if (line.size() < 4 || line[3] != '-')
            continue;
        const QList<QByteArray> fields = line.sliced(4).toByteArray().split('\t');
        if (fields.size() < 2 || fields[0].isEmpty())
            continue;
        voices.append({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]),
                       fields.size() > 2 ? QString::fromUtf8(fields[2]) : QString()});
    }
    return voices;
}

QStringList languagesOf(const QList<SpeechdVoice>& voices) {
    QStringList languages;
    QSet<QString> seen;
    for (const SpeechdVoice& voice : voices) {
        if (!voice.language.isEmpty() && !seen.contains(voice.language)) {
            seen.insert(voice.language);
            languages.append(voice.language);
        }
    }
    return languages;
}

EspeakVariant readEspeakVariant(QByteArrayView file) {
    EspeakVariant variant;
    for (const QByteArray& raw : file.toByteArray().split('\n')) {
        const QByteArray line = raw.simplified();
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray key = line.first(space);
        const QString rest = QString::fromUtf8(line.sliced(space + 1));
        if (key == "name" && variant.name.isEmpty()) {
            variant.name = rest;
        } else if (key == "gender" && variant.gender.isEmpty()) {
            // "gender female 70": the number is the voice's age.
            const QString gender = rest.section(u' ', 0, 0).toLower();
            if (gender == u"female" || gender == u"male")
                variant.gender = gender;
        }
    }
    return variant;
}

VariantGenders variantGendersIn(const QString& dataFolder) {
    VariantGenders genders;
    const QDir variants(dataFolder + QStringLiteral("/voices/!v"));
    for (const QString& fileName : variants.entryList(QDir::Files)) {
        QFile file(variants.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const EspeakVariant variant = readEspeakVariant(file.readAll());
        if (!variant.name.isEmpty() && !variant.gender.isEmpty())
            genders.insert(variant.name.toLower(), variant.gender);
    }
    return genders;
}

VariantGenders installedVariantGenders() {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("ESPEAK_DATA_PATH");
    if (!fromEnvironment.isEmpty())
        folders << fromEnvironment + QStringLiteral("/espeak-ng-data");
    for (const QString& lib :
         QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-*")}, QDir::Dirs))
        folders << QStringLiteral("/usr/lib/") + lib + QStringLiteral("/espeak-ng-data");
    folders << QStringLiteral("/usr/lib/espeak-ng-data")
            << QStringLiteral("/usr/share/espeak-ng-data")
            << QStringLiteral("/usr/local/share/espeak-ng-data");
    for (const QString& folder : folders) {
        if (QDir(folder + QStringLiteral("/voices/!v")).exists())
            return variantGendersIn(folder);
    }
    return {};
}

EngineVoice engineVoiceOf(const SpeechdVoice& voice, const VariantGenders& genders) {
    return {voice.name, voice.name, voice.language, genders.value(voice.variant.toLower())};
}
