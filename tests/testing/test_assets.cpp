#include "test_assets.h"

std::shared_ptr<FolderAssetBundle> shippedAssets() {
    return std::make_shared<FolderAssetBundle>(QStringLiteral(COURSE_SHIPPED_DATA_DIR));
}
