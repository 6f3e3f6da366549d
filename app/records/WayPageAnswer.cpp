/*
 * Reads the way page's answer in one pass: nested records go to their own types, and finish
 * returns the whole page or an error.
 */
#include "WayPageAnswer.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<WayPageAnswer, RecordError> WayPageAnswer::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    WayPageAnswer page;
    r.text("log"_L1);
    page.m_data = r.record<DriveModel>("data"_L1);
    r.text("info"_L1);
    // The key differs from the member it fills: bAppend becomes inProject.
    page.m_inProject = r.optionalBoolean("bAppend"_L1);
    page.m_auth = r.optionalBoolean("auth"_L1);
    page.m_user = r.optionalRecord<SimpleProfileModel>("user"_L1);
    page.m_staff = r.booleanOr("staff"_L1, false);
    page.m_checkCartItem = r.booleanOr("check_cartItem"_L1, false);
    page.m_countCartItems = r.integerOr("count_cart_items"_L1, 0);
    return r.finish(std::move(page));
}
