#include "platform/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class AssetBundleTest : public QObject {
    Q_OBJECT

private slots:
    void readsUtf8TextWhole() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"assets/reader"_qs));
        QFile file(dir.filePath(u"assets/reader/zi.js"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBFvar 字 = 1;\n");
        file.close();

        FolderAssetBundle assets(dir.path());
        const auto text = assets.readText(u"assets/reader/zi.js"_qs);
        QVERIFY(text);
        QCOMPARE(text.value(), QStringLiteral("var 字 = 1;\n"));
    }

    void missingOrEscapingPathsFail_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "assets/none.json";
        QTest::newRow("parent folder") << "../secret.txt";
        QTest::newRow("absolute") << "/etc/hostname";
    }

    void missingOrEscapingPathsFail() {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const auto text = FolderAssetBundle(dir.filePath(u"data"_qs)).readText(path);
        QVERIFY(!text);
        QVERIFY2(text.error().contains(path), qPrintable(text.error()));
    }
};

QTEST_GUILESS_MAIN(AssetBundleTest)
#include "asset_bundle_test.moc"
