// Stands in until the screen lands: the placeholder page under the screen's name.
#include "pages/common/NotBuiltPage.h"
#include "pages/common/ShopPages.h"

QCoro::Task<QVariant> openPayment(QString orderId) {
    co_return co_await pushNotBuilt(QStringLiteral("WebPaymentPage"), orderId,
                                    QStringLiteral("WebPaymentPage"));
}
