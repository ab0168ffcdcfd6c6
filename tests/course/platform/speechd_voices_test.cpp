#include "platform/speechd/speechd_voices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SpeechdVoicesTest : public QObject {
    Q_OBJECT

private slots:
    void aVoiceListReplyGivesItsVoices() {
        const QByteArray reply =
            "249-Chinese (Mandarin, latin as English)\tcmn\tnone\r\n"
            "249-Chinese (Mandarin, latin as English)+female2\tcmn\tfemale2\r\n"
            "249-English (America)+Mr_Serious\ten-US\tMr_Serious\r\n"
            "249 OK VOICE LIST SENT\r\n";
        const QList<SpeechdVoice> voices = parseVoiceList(reply);
        QCOMPARE(voices.size(), 3);
        QCOMPARE(voices[1].name, u"Chinese (Mandarin, latin as English)+female2"_qs);
        QCOMPARE(voices[1].language, u"cmn"_qs);
        QCOMPARE(voices[1].variant, u"female2"_qs);
        QCOMPARE(voices[2].language, u"en-US"_qs);
        QCOMPARE(languagesOf(voices), (QStringList{u"cmn"_qs, u"en-US"_qs}));
    }

    void aVoiceListReplyWithoutVoicesGivesNone() {
        QVERIFY(parseVoiceList("249 OK VOICE LIST SENT\r\n").isEmpty());
        QVERIFY(parseVoiceList("").isEmpty());
    }

    void anEspeakVariantFileGivesNameAndGender_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gender");

        QTest::newRow("female with an age")
            << QByteArray("language variant\nname female1\ngender female 70\n\npitch 140 200\n")
            << u"female1"_qs << u"female"_qs;
        QTest::newRow("Male in capitals")
            << QByteArray("language variant\nname Andy\ngender Male\n") << u"Andy"_qs << u"male"_qs;
        QTest::newRow("no gender line")
            << QByteArray("language variant\nname klatt\nklatt 1\n") << u"klatt"_qs << QString();
        QTest::newRow("a name with a space")
            << QByteArray("name Mr Serious\ngender neutral\n") << u"Mr Serious"_qs << QString();
    }

    void anEspeakVariantFileGivesNameAndGender() {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QString, gender);
        const EspeakVariant variant = readEspeakVariant(file);
        QCOMPARE(variant.name, name);
        QCOMPARE(variant.gender, gender);
    }

    void aVoiceTakesItsGenderFromItsVariant_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("gender");

        QTest::newRow("female") << u"female2"_qs << u"female"_qs;
        QTest::newRow("named female") << u"Auntie"_qs << u"female"_qs;
        QTest::newRow("male") << u"croak"_qs << u"male"_qs;
        QTest::newRow("the voice without a variant") << u"none"_qs << QString();
        QTest::newRow("a variant that says nothing") << u"klatt"_qs << QString();
    }

    void aVoiceTakesItsGenderFromItsVariant() {
        QFETCH(QString, variant);
        QFETCH(QString, gender);
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(u"voices/!v"_qs));
        const auto write = [&](const char* file, const QByteArray& text) {
            QFile out(data.filePath(u"voices/!v/"_qs + QString::fromLatin1(file)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        write("f2", "name female2\ngender female\n");
        write("aunty", "name Auntie\ngender female\n");
        write("croak", "name croak\ngender male 70\n");
        write("klatt", "name klatt\n");

        const SpeechdVoice voice{u"Chinese (Mandarin)+"_qs + variant, u"cmn"_qs, variant};
        const EngineVoice described = engineVoiceOf(voice, variantGendersIn(data.path()));
        QCOMPARE(described.name, voice.name);
        QCOMPARE(described.identifier, voice.name);
        QCOMPARE(described.locale, u"cmn"_qs);
        QCOMPARE(described.gender, gender);
    }

    void theInstalledVariantsKnowTheirGenders() {
        const VariantGenders genders = installedVariantGenders();
        if (genders.isEmpty())
            QFAIL("espeak-ng's data (espeak-ng-data) is not installed");
        QCOMPARE(genders.value(u"female2"_qs), u"female"_qs);
        QCOMPARE(genders.value(u"male1"_qs), u"male"_qs);
        QCOMPARE(genders.value(u"klatt"_qs), QString());
    }
};

QTEST_GUILESS_MAIN(SpeechdVoicesTest)
#include "speechd_voices_test.moc"
