// Stands in until the screen lands: the placeholder page under the screen's name.
#include "pages/common/NotBuiltPage.h"
#include "pages/common/ShopPages.h"

QCoro::Task<> openRawFileInfo(QString info) {
    co_await pushNotBuilt(QStringLiteral("OpenInfoRawFilePage"), info, QStringLiteral("OpenInfoRawFilePage"));
}
