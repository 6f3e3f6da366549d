#pragma once
// Small helpers around the settings store for the current project id.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

QCoro::Task<std::optional<QString>> readCurrentProjectId();
QCoro::Task<> SaveDataByKey(QString projectId);
QCoro::Task<> RemoveDataByKey(QString key);
