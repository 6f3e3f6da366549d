#pragma once
// The edit screen's state: loads a published way's editable values once (GET /way/change),
// fills the description the form edits from the first answer, and saves through the upload
// queue, where the change waits behind the uploads queued before it.
//
//   Initial -> Loading -> Loaded | Failed (the screen must be opened again to retry)

#include "common/ScreenState.h"
#include "pages/upload/WayDescription.h"
#include "records/ChangeModel.h"

#include <QPointer>
#include <optional>

class ApiGetBloc;
class ApiState;
class PostProvider;

class ChangePageState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Initial, Loading, Failed, Loaded };

    // queue: where save() hands the change; null takes the run's queue.
    explicit ChangePageState(QString wayUuid, PostProvider *queue = nullptr, QObject *parent = nullptr);

    QString wayUuid() const { return m_wayUuid; }
    Phase phase() const { return m_phase; }
    bool loading() const { return m_phase == Phase::Loading; }
    bool failed() const { return m_phase == Phase::Failed; }
    // The loading error's text; empty unless failed.
    QString errorMessage() const { return m_errorMessage; }
    // The values as the server sent them; none until loaded.
    const std::optional<ChangeData> &model() const { return m_model; }

    // What the form shows and edits.
    const WayDescription &description() const { return m_description; }
    void setTags(const QString &key, const QStringList &values);
    // The place picker's result; it also replaces a place text kept from the server.
    void setPlace(const QString &street, std::optional<LatLng> geo);
    void setDateRecord(std::optional<QDateTime> when);
    void setTask(std::optional<QString> text);
    void setExtra(std::optional<QString> text);
    void setComment(std::optional<QString> text);

    // Asks for the values; only the first call sends.
    void load();
    // The body save() sends: way_uuid, the common keys, date_record (the queue adds uuid).
    WayBody body() const;
    // Queues the change and tells "Changes saved" at once, before the server has answered;
    // the server's verdict follows from the queue. Only once, and only after the values
    // arrived: a form never filled must not overwrite the way.
    void save();
    bool savedOnce() const { return m_saved; }

signals:
    // The phase changed (loaded or failed).
    void changed();
    void descriptionChanged();
    // The change is queued: the screen closes.
    void saved();

private:
    void onLoaded(const ApiState &state);
    void fill(const ChangeData &data);
    void edited();

    QString m_wayUuid;
    QPointer<PostProvider> m_queue;
    ApiGetBloc *m_load;
    Phase m_phase = Phase::Initial;
    QString m_errorMessage;
    std::optional<ChangeData> m_model;
    WayDescription m_description;
    bool m_saved = false;
};
