#include "Project.h"

#include "JsonReader.h"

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
    JsonReader r(json);
    MyProjectsModel list;
    r.text("log"_L1);
    list.m_data = r.records<Project>("data"_L1);
    r.text("info"_L1);
    r.integer("pages"_L1);
    return r.finish(std::move(list));
}
