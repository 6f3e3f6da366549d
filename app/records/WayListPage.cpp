/*
 * Reads a page of tiles through JsonReader, with ShortLorvanModel as the record type of the
 * entries.
 */
#include "WayListPage.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<WayListPage, RecordError> WayListPage::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    WayListPage page;
    page.m_data = r.records<ShortLorvanModel>("data"_L1);
    // Read for the check alone; the text is not kept.
    r.text("log"_L1);
    // `info` may be anything.
    page.m_verifyEmail = r.optionalBoolean("verify_email"_L1);
    page.m_pages = r.integer("pages"_L1);
    return r.finish(std::move(page));
}
