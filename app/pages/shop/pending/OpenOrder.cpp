// Stands in until the screen lands: the placeholder page under the screen's name.
#include "pages/common/NotBuiltPage.h"
#include "pages/common/ShopPages.h"

QCoro::Task<QVariant> openOrder() {
    co_return co_await pushNotBuilt(QStringLiteral("GetOrder"), QStringLiteral("Payment order"),
                                    QStringLiteral("GetOrder"));
}
