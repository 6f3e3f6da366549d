/*
 * Reads four entries through one JsonReader and leaves it to finish to return either the answer or
 * the error; bAppend becomes inProject().
 */
#include "AppendLorVanInProject.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<AppendLorVanInProject, RecordError> AppendLorVanInProject::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    AppendLorVanInProject answer;
    r.text("log"_L1); // a server diagnostic: checked, not kept
    answer.m_data = r.boolean("data"_L1);
    answer.m_info = r.text("info"_L1);
    answer.m_inProject = r.boolean("bAppend"_L1);
    return r.finish(std::move(answer));
}
