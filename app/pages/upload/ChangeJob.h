#pragma once
// Saving the edited description of a published way, run by the upload queue in its turn
// (after the uploads queued before it): POST /way/change, then one notice of how it went.
// Its progress entry stays at 0 %; nothing here has steps worth counting.

#include "pages/upload/QueueJob.h"

#include <QJsonObject>
#include <QStringList>

class ChangeJob : public QueueJob {
    Q_OBJECT
public:
    struct Request {
        QJsonObject body; // the edit form's body, without uuid
        QStringList keyOrder;
        QString uuid; // the way's identifier, sent as the last key
    };

    ChangeJob(int id, Request request, QObject *parent = nullptr);

    QString uuid() const { return m_request.uuid; }
    QCoro::Task<bool> run() override;
    void cancel() override;

signals:
    // The server took the change of this way.
    void saved(const QString &uuid);

private:
    Request m_request;
};
