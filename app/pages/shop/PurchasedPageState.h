#pragma once
// The controller of the library: holds the purchases once the list has been read and asks
// the server for download addresses, handing each good one to the system's browser.
// Every file has its own request machine while its address is on its way: a machine
// publishes no state equal to the last, so two files answering alike on one machine
// would open one address, and a second click on a file whose request runs sends nothing.

#include "common/ScreenState.h"
#include "records/PurchasedModel.h"

#include <QHash>
#include <QUrl>
#include <optional>

class ApiPostBloc;
class ApiState;

class PurchasedPageState : public ScreenState {
    Q_OBJECT
public:
    explicit PurchasedPageState(QObject *parent = nullptr);

    // None until the list has been read.
    const std::optional<PurchasedModel> &list() const { return m_list; }
    // The list request's answer, as the account gate hands it over: a success, or an
    // answer that was not the list (told for 5 s; no list then).
    void takeAnswer(const ApiState &answer);
    // The list request failed with this text (told for 5 s).
    void listFailed(const QString &text);

    // Asks for the address of a way's raw file and opens it; nothing while that file's
    // request is on its way.
    void download(const QString &wayId, const QString &rawId);
    bool downloading(const QString &wayId, const QString &rawId) const;
    int downloadsOnTheirWay() const { return int(m_downloads.size()); }

    // The address a download answer's text stands for, when it is one the browser may
    // open (http or https with a host); an invalid address otherwise.
    static QUrl openableAddress(const std::optional<QString> &text);

signals:
    void listChanged();
    // A file's request left or ended.
    void downloadChanged(const QString &wayId, const QString &rawId);

private:
    struct Key {
        QString wayId;
        QString rawId;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) {
            return qHashMulti(seed, key.wayId, key.rawId);
        }
    };

    void onDownloadState(const Key &key, const ApiState &state);
    void launch(const Key &key, const QUrl &url);
    void finish(const Key &key);
    void tellUrlProblem();

    std::optional<PurchasedModel> m_list;
    QHash<Key, ApiPostBloc *> m_downloads;
};
