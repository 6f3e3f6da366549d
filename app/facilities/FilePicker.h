#pragma once
// Lets the user choose files to publish (the upload form's preview and raw files). The
// desktop's own dialog stands in when nothing is registered; tests register their own.
// Header-only, as every facility.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class FilePicker {
public:
    struct Request {
        QString title;
        // Without the dot, as the server lists them; only these are offered.
        QStringList extensions;
        bool multiple = false;
    };
    virtual ~FilePicker() = default;
    // The chosen files' full paths; empty when the user cancelled.
    virtual QCoro::Task<QStringList> pick(Request request) = 0;
};
