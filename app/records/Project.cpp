/*
 * Reads single projects, the project list and the answer to adding one; the last two leave each
 * project to Project::fromJson.
 */
#include "Project.h"

#include "JsonReader.h"
#include "common/Log.h"

using namespace Qt::StringLiterals;

Result<Project, RecordError> Project::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Project project;
    project.m_uuid = r.text("uuid"_L1);
    project.m_name = r.text("name"_L1);
    return r.finish(std::move(project));
}

QJsonObject Project::toJson() const {
    return QJsonObject{{QStringLiteral("uuid"), m_uuid}, {QStringLiteral("name"), m_name}};
}

Result<MyProjectsModel, RecordError> MyProjectsModel::fromJson(const QJsonObject &json) {
    // The list is shortened in a copy because the caller's object is const.
    QJsonObject bounded = json;
    // keepFirst returns the full count: of 10001 entries the last is cut before any Project is
    // read, and the warning still names 10001.
    if (const qsizetype all = JsonReader::keepFirst(bounded, "data"_L1, kMaxProjects); all > kMaxProjects)
        qCWarning(lcProjects, "project list of %lld: the first %d kept", qint64(all), kMaxProjects);
    // The reader must be given the shortened copy, or the limit has no effect.
    JsonReader r(bounded);
    MyProjectsModel list;
    r.text("log"_L1);
    list.m_data = r.records<Project>("data"_L1);
    r.text("info"_L1);
    r.integer("pages"_L1);
    return r.finish(std::move(list));
}

Result<AddProjectResponse, RecordError> AddProjectResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    AddProjectResponse answer;
    answer.m_data = r.record<Project>("data"_L1);
    return r.finish(std::move(answer));
}
