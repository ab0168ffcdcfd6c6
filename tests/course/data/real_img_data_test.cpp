#include "data/real_img_data.h"
#include "test_assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kAsset = u"assets/reader/realimg-data.js"_qs;

// A folder of assets holding only the artefact data, as given (no asset when empty).
std::shared_ptr<CountingAssets> assetsWith(const QTemporaryDir& dir, const QByteArray& artefacts) {
    if (!artefacts.isEmpty()) {
        const QString path = dir.filePath(kAsset);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        file.write(artefacts);
    }
    return std::make_shared<CountingAssets>(dir.path());
}

} // namespace

class RealImgDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { RealImgData::resetForTesting(); }

    void loadsOnceForEveryReader() {
        const auto assets =
            std::make_shared<CountingAssets>(QStringLiteral(COURSE_SHIPPED_DATA_DIR));
        int finished = 0;
        QCoro::connect(RealImgData::ensureLoaded(assets), this, [&] { ++finished; });
        // A second reader asks while the first load is under way: it completes with it.
        QCoro::connect(RealImgData::ensureLoaded(assets), this, [&] { ++finished; });
        QCOMPARE(finished, 0);
        QVERIFY(RealImgData::insets().empty()); // read on a later turn of the event loop
        QTRY_COMPARE(finished, 2);
        QVERIFY(!RealImgData::insets().empty());
        QVERIFY(!RealImgData::objects().empty());

        // A later reader finds the data there.
        QCoro::waitFor(RealImgData::ensureLoaded(assets));
        QCOMPARE(assets->reads(kAsset), 1);
    }

    void aMissingOrMalformedAssetLeavesNoInsets_data() {
        QTest::addColumn<QByteArray>("artefacts"); // empty: no asset at all
        QTest::newRow("no asset") << QByteArray();
        QTest::newRow("cut off") << QByteArray(R"(var QUORIN_REALIMG_DATA = {
            objects: { ding: { f: "ding.svg", cap: "鼎" } },
            insets: { l: [ { sec: 0, ref: "ding" )");
        QTest::newRow("no literal of that name")
            << QByteArray(R"(var OTHER = { objects: {}, insets: {} };)");
        QTest::newRow("members of the wrong type")
            << QByteArray(R"(var QUORIN_REALIMG_DATA = { objects: ["ding"], insets: "l" };)");
        static const char notText[] = "\xff\xfe\x00\x01 QUORIN_REALIMG_DATA = {";
        QTest::newRow("not text") << QByteArray(notText, sizeof notText - 1);
    }

    void aMissingOrMalformedAssetLeavesNoInsets() {
        QFETCH(QByteArray, artefacts);
        QTemporaryDir dir;
        const auto assets = assetsWith(dir, artefacts);
        QCoro::waitFor(RealImgData::ensureLoaded(assets));
        QVERIFY(RealImgData::objects().empty());
        QVERIFY(RealImgData::insets().empty());
        QVERIFY(!findInset(u"l"_qs, 0));
        // Not tried again in this run.
        QCoro::waitFor(RealImgData::ensureLoaded(assets));
        QCOMPARE(assets->reads(kAsset), 1);
    }
};

QTEST_GUILESS_MAIN(RealImgDataTest)
#include "real_img_data_test.moc"
