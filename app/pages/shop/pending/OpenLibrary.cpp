// Stands in until the screen lands: the placeholder page under the screen's name.
#include "pages/common/NotBuiltPage.h"
#include "pages/common/ShopPages.h"

QCoro::Task<> openLibrary() {
    co_await pushNotBuilt(QStringLiteral("PurchasedPage"), QStringLiteral("Library of purchases"),
                          QStringLiteral("PurchasedPage"));
}
