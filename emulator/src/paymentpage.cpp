// The payment service's page that payment_url opens in the browser: the order, its total and two
// plain form buttons. "Pay" leaves the payment waiting for the platform's capture, as a card
// payment that the bank has authorised; "Cancel" cancels it. Outside /api and always served, so a
// demo run can pay.
#include "clock.h"
#include "database.h"
#include "htmlpage.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "shopstore.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The texts of one language. Both tables below fill it by position, and every field is a QString,
// so two swapped lines would still compile and show the wrong words: a new field must go into both
// tables at the same place.
struct PageTexts {
    QString language;
    QString title, service, orderNumber, total, pay, cancel, demoNote;
    QString paidTitle, paidText, canceledTitle, canceledText, missingTitle, missingText;
};

// Both tables are static, so they are built once and the returned reference stays valid after the
// call.
const PageTexts &pageTexts(const httplib::Request &request) {
    static const PageTexts english{
        u"en"_s,
        u"Payment"_s,
        u"TOCH payments"_s,
        u"Order number"_s,
        u"Total"_s,
        u"Pay"_s,
        u"Cancel"_s,
        u"A payment page of the Lorvans emulator: no money is charged."_s,
        u"Paid"_s,
        u"The payment has been received. Return to the Lorvans app: it confirms the purchase by itself."_s,
        u"Payment cancelled"_s,
        u"Nothing was charged. You can close this page and return to the app."_s,
        u"Payment not found"_s,
        u"This payment address is not known. Start the payment again in the app."_s,
    };
    // Must keep the same order as the English table.
    static const PageTexts russian{
        u"ru"_s,
        u"Оплата"_s,
        u"Платежи TOCH"_s,
        u"Номер заказа"_s,
        u"Итого"_s,
        u"Оплатить"_s,
        u"Отменить"_s,
        u"Страница оплаты эмулятора Lorvans: деньги не списываются."_s,
        u"Оплачено"_s,
        u"Платёж получен. Вернитесь в приложение Lorvans: оно само подтвердит покупку."_s,
        u"Оплата отменена"_s,
        u"Деньги не списаны. Эту страницу можно закрыть и вернуться в приложение."_s,
        u"Платёж не найден"_s,
        u"Такой адрес оплаты неизвестен. Начните оплату в приложении заново."_s,
    };
    // Only the start of the header counts, weights are not read: "ru-RU,en;q=0.8" gives Russian,
    // "en-US,ru;q=0.9" gives English. A request without the header yields an empty text and so
    // English.
    const std::string language = request.get_header_value("Accept-Language");
    return language.rfind("ru", 0) == 0 ? russian : english;
}

// The result is plain text, not HTML; callers pass it through html::escape.
QString amountText(std::int64_t minor, const QString &currency) {
    return money::text(minor) + u' ' + money::sign(currency);
}

QString brand(const PageTexts &texts) {
    return u"<div class=\"brand\"><b>T</b>"_s + html::escape(texts.service) + u"</div>"_s;
}

// symbol is HTML of our own; kind a class of the stylesheet.
QString stateBody(const PageTexts &texts, const QString &symbol, const QString &kind, const QString &title,
                  const QString &text, const QString &orderUuid) {
    // symbol and kind are joined in as they are, so an entity like &#10003; reaches the browser as
    // a tick; pass only constants there. The title, text and order number are escaped.
    QString body = brand(texts) + u"<div class=\"state "_s + kind + u"\">"_s + symbol + u"</div><h1>"_s +
                   html::escape(title) + u"</h1>"_s;
    // The page for an unknown payment has no order to name and passes an empty text, which leaves
    // this block out.
    if (!orderUuid.isEmpty())
        body += u"<div class=\"muted\">"_s + html::escape(texts.orderNumber) +
                u"</div><div class=\"order\">"_s + html::escape(orderUuid) + u"</div>"_s;
    return body + u"<p>"_s + html::escape(text) + u"</p>"_s;
}

// Picks one of four pages from the payment's status, and changes nothing itself. The order of the
// checks matters: unknown, canceled and settled payments return early, so the code after them that
// builds the form sees pending payments only.
void showPayment(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const PageTexts &texts = pageTexts(request);
    const QString token = QString::fromStdString(request.matches[1]);
    // Held to the end of the function, so the payment and the order lines read further down belong
    // to the same state of the database.
    auto lock = context.db.lock();
    ShopStore store(context.db, context.media);
    const auto payment = store.paymentByPage(token);
    if (!payment) {
        html::send(response, 404,
                   html::page(texts.language, texts.missingTitle,
                              stateBody(texts, u"?"_s, QString(), texts.missingTitle, texts.missingText,
                                        QString())));
        return;
    }
    if (payment->status == u"canceled") {
        html::send(response, 200,
                   html::page(texts.language, texts.canceledTitle,
                              stateBody(texts, u"&#10005;"_s, u"off"_s, texts.canceledTitle,
                                        texts.canceledText, payment->orderUuid)));
        return;
    }
    // Whatever is neither canceled nor pending counts as paid here, so a status added later would
    // show the "Paid" page unless it gets its own branch above.
    if (payment->status != u"pending") {
        html::send(response, 200,
                   html::page(texts.language, texts.paidTitle,
                              stateBody(texts, u"&#10003;"_s, u"done"_s, texts.paidTitle, texts.paidText,
                                        payment->orderUuid)));
        return;
    }

    // Each line's street and amount in minor units. The rows are copied out so that the statement
    // ends with the block below, before the page is built.
    std::vector<std::pair<QString, std::int64_t>> lines;
    {
        // One row for each order item, with the quantity multiplied in: a price of 1500 with
        // quantity 2 gives 3000. A way without a street shows as "-".
        auto rows = context.db.prepare("SELECT COALESCE(w.street, '-'), i.price_minor * i.quantity "
                                       "FROM order_items i JOIN ways w ON w.id = i.way_id "
                                       "WHERE i.order_id = ?1 ORDER BY i.id");
        rows.with(payment->orderId);
        while (rows.next())
            lines.emplace_back(rows.text(0), rows.integer(1));
    }
    QString body = brand(texts) + u"<h1>"_s + html::escape(texts.title) + u"</h1><div class=\"muted\">"_s +
                   html::escape(texts.orderNumber) + u"</div><div class=\"order\">"_s +
                   html::escape(payment->orderUuid) + u"</div><ul>"_s;
    for (const auto &[street, minor] : lines)
        body += u"<li><span>"_s + html::escape(street) + u"</span><span>"_s +
                html::escape(amountText(minor, payment->currency)) + u"</span></li>"_s;
    // Taken from the payment rather than summed from the lines, so the page asks for the amount
    // the payment holds. It is escaped once here and used twice, in the total row and on the Pay
    // button.
    const QString total = html::escape(amountText(payment->amountMinor, payment->currency));
    // Both forms build on this address; with "/pay" or "/cancel" appended it must match the POST
    // pattern in registerPaymentPage.
    const QString action = u"/pay/"_s + html::escape(token);
    body += u"</ul><div class=\"total\"><span>"_s + html::escape(texts.total) + u"</span><span>"_s + total +
            u"</span></div><div class=\"actions\">"_s + u"<form method=\"post\" action=\""_s + action +
            u"/pay\"><button class=\"pay\" type=\"submit\">"_s + html::escape(texts.pay) + u' ' + total +
            u"</button></form>"_s + u"<form method=\"post\" action=\""_s + action +
            u"/cancel\"><button class=\"cancel\" type=\"submit\">"_s + html::escape(texts.cancel) +
            u"</button></form></div><div class=\"note\">"_s + html::escape(texts.demoNote) + u"</div>"_s;
    html::send(response, 200, html::page(texts.language, texts.title, body));
}

// Pay or Cancel, then back to the page (a reload then does not send the form again).
void actOnPayment(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const QString token = QString::fromStdString(request.matches[1]);
    // The route's pattern lets through only "pay" or "cancel", so anything but "pay" means cancel.
    const bool pay = request.matches[2] == "pay";
    {
        auto lock = context.db.lock();
        ShopStore store(context.db, context.media);
        const auto payment = store.paymentByPage(token);
        if (!payment) {
            showPayment(context, request, response);
            return;
        }
        // The time comes from the emulator's clock in the context, not from the system directly.
        const QDateTime now = context.clock.now();
        // A way of the order bought meanwhile through another order is not paid for twice.
        if (pay && payment->status == u"pending" && store.alreadyBought(payment->orderId) == 0)
            store.markPaid(payment->id, now);
        else
            store.cancel(payment->id, now);
    }
    // 303 makes the browser fetch the Location with GET, whatever the method of the form was. That
    // request runs showPayment, which reads the new status and shows the matching page.
    response.status = 303;
    response.set_header("Location", "/pay/" + token.toStdString());
    response.set_header("Cache-Control", "no-store");
}

} // namespace

// Uses route and not api: these handlers get no viewer, no decoded body and no database lock,
// which is why both functions above take the lock themselves. The lambdas keep a reference to the
// context, so it must outlive the server's handlers.
void registerPaymentPage(Router &router) {
    EmulatorContext &context = router.context();
    // Group 1 is the token: exactly 64 lower-case hex digits. Another length or upper-case letters
    // do not match and never reach showPayment, so its "not found" page is for well-formed but
    // unknown tokens.
    router.route("GET", "/pay/([0-9a-f]{64})",
                 [&context](const httplib::Request &request, httplib::Response &response) {
                     showPayment(context, request, response);
                 });
    // actOnPayment reads the groups by number, 1 for the token and 2 for the action, so a group
    // added before them would shift both.
    router.route("POST", "/pay/([0-9a-f]{64})/(pay|cancel)",
                 [&context](const httplib::Request &request, httplib::Response &response) {
                     actOnPayment(context, request, response);
                 });
}
