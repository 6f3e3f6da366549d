#pragma once
// One of the signed-in user's projects (a bookmark on screen), and the answer that
// lists them.

#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class Project {
public:
    static Result<Project, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString uuid() const { return m_uuid; }
    QString name() const { return m_name; }

    friend bool operator==(const Project &, const Project &) = default;

private:
    QString m_uuid;
    QString m_name;
};

// GET /project/all: log, info and pages are checked but not kept; only page 1 is asked for.
class MyProjectsModel {
public:
    // Projects kept from one answer at most; a page past it is no page the server means.
    static constexpr int kMaxProjects = 10000;

    // Reads the first kMaxProjects of the list only.
    static Result<MyProjectsModel, RecordError> fromJson(const QJsonObject &json);

    QList<Project> data() const { return m_data; }

    friend bool operator==(const MyProjectsModel &, const MyProjectsModel &) = default;

private:
    QList<Project> m_data;
};

// POST /project/add: the project the server made, under "data".
class AddProjectResponse {
public:
    static Result<AddProjectResponse, RecordError> fromJson(const QJsonObject &json);

    Project data() const { return m_data; }

    friend bool operator==(const AddProjectResponse &, const AddProjectResponse &) = default;

private:
    Project m_data;
};
