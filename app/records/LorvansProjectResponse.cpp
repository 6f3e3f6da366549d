/*
 * Reads a project page and writes it back under the same five keys. LorvanData converts each
 * entry, and one bad entry fails the page, so no partial list comes out.
 */
#include "LorvansProjectResponse.h"

#include "JsonReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

Result<LorvansProjectResponse, RecordError> LorvansProjectResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    LorvansProjectResponse page;
    page.m_log = r.text("log"_L1);
    page.m_data = r.records<LorvanData>("data"_L1);
    page.m_info = r.text("info"_L1);
    page.m_name = r.text("name"_L1);
    page.m_pages = r.integer("pages"_L1);
    return r.finish(std::move(page));
}

QJsonObject LorvansProjectResponse::toJson() const {
    QJsonArray entries;
    // The array follows the order of m_data, so entries keep their places when read back.
    for (const LorvanData &entry : m_data)
        entries.append(entry.toJson());
    return QJsonObject{
        {QStringLiteral("log"), m_log},   {QStringLiteral("data"), entries},
        {QStringLiteral("info"), m_info}, {QStringLiteral("pages"), m_pages},
        {QStringLiteral("name"), m_name},
    };
}
