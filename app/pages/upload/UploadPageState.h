#pragma once
// The controller of the upload form: the formats the server takes, the chosen files, the
// description of the way (WayDescription), the two stored toggles, and the submit.
//
// Opening asks GET /way/add and, without waiting, reads the stored tags and toggles. The
// submit runs the form's checks, then checks the files with the media tools (the form stays
// open meanwhile and a second submit does nothing), then stores the tags, hands the upload
// to the queue and says submitted(): the screen closes. Nothing is created on the server
// before every check has passed; an upload the server then refuses to create comes back
// in the next form, so what the author entered is not lost.

#include "common/ScreenState.h"
#include "pages/upload/PostJob.h"
#include "pages/upload/WayDescription.h"
#include "records/WayUploadRequest.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class ApiGetBloc;
class ApiState;
class CustomFFmpegCli;

class UploadPageState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Loading, Shown, Failed };
    // Where files were dropped: on the preview's card, the raw files' card, or elsewhere
    // on the form (one file is the preview, several are the raw files).
    enum class DropTarget { Form, Preview, Raw };

    explicit UploadPageState(QObject *parent = nullptr);
    ~UploadPageState() override;

    void start();

    Phase phase() const { return m_phase; }
    // Once Failed: the error as it came, untranslated (the body shows it).
    QString errorText() const { return m_error; }
    const std::optional<WayUploadRequest> &formats() const { return m_formats; }

    const WayDescription &description() const { return m_description; }
    QString previewPath() const { return m_preview; }
    QString previewName() const;
    QStringList raws() const { return m_raws; }
    // What the raw files' card shows: "[name]" or "[3]"; empty list "[]".
    QString rawChoiceText() const;
    int saveTags() const { return m_saveTags; }
    int previewIsRaw() const { return m_previewIsRaw; }
    // The files are being checked after a submit.
    bool checking() const { return m_checking; }

    void setSaveTags(int position);
    void setPreviewIsRaw(int position);
    // Through the file picker; a cancelled picker changes nothing.
    void pickPreview();
    void pickRaws();
    void choosePreview(const QString &path);
    void chooseRaws(const QStringList &paths);
    void drop(const QStringList &paths, DropTarget target);
    void setDateRecord(std::optional<QDateTime> when);
    // Opens the place picker; its result replaces the place, closing it keeps the place.
    void pickPlace();
    void setPlace(const QString &street, std::optional<LatLng> geo);
    void setTags(const QString &key, const QStringList &values);
    void setTask(const QString &text);
    void setExtra(const QString &text);
    void setComment(const QString &text);

    void submit();

    // A date read from a file name is taken only within these bounds.
    static bool plausibleRecordingDate(const QDateTime &when);

signals:
    void phaseChanged();
    // Something the form shows changed.
    void changed();
    // The stored tags arrived: the tag selectors start again from them.
    void tagsRestored();
    // The upload was handed to the queue: the form closes.
    void submitted();

private:
    void onFormats(const ApiState &state);
    // Fills the form with an upload the server did not create.
    void restore(const PostJob::Request &unsent);
    QCoro::Task<> readStored();
    QCoro::Task<> checkAndHandOver();
    void handOver();
    std::optional<QString> firstCheckFailure() const;

    Phase m_phase = Phase::Loading;
    QString m_error;
    std::optional<WayUploadRequest> m_formats;
    WayDescription m_description;
    QString m_preview;
    QStringList m_raws;
    QStringList m_rawFilesPath;
    int m_saveTags = 0;
    int m_previewIsRaw = 0;
    bool m_checking = false;
    bool m_picking = false;
    ApiGetBloc *m_request = nullptr;
    CustomFFmpegCli *m_runner;
};
