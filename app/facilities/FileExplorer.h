#pragma once
// Shows a local folder in the system's file manager (the raw files' folders on the way
// page). The host registers the system's own; the folder is handed over as a path, never
// through a shell or a command text.

#include <QCoro/QCoroTask>
#include <QString>

class FileExplorer {
public:
    virtual ~FileExplorer() = default;
    // Empty when the file manager was started, otherwise why not, for the user.
    virtual QCoro::Task<QString> openFolder(QString folder) = 0;
};
