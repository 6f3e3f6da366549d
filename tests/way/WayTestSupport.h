#pragma once
// Shared set-up of the way page tests: the application root (router and snack
// bars) on a recording store, way answers built from the record fixture, the
// host's real video output, and small finders for what the page shows.

#include "TestSupport.h"

#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/way/WayPage.h"
#include "plugin_registrant.h"
#include "plugins/plugins.h"
#include "theme/SnackBar.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace WayTest {

inline QJsonObject fixture(const QString &name) {
    QFile f(QStringLiteral(LORVANS_SOURCE_DIR "/tests/records/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Stands for a key to leave out (a QJsonObject cannot hold an undefined value).
inline const QJsonValue absent = QStringLiteral("<absent>");

// The full way answer with changes to its top level and to its "data".
inline QJsonObject wayAnswer(const QJsonObject &top = {}, const QJsonObject &data = {}) {
    QJsonObject page = fixture(QStringLiteral("way_page.json"));
    QJsonObject way = page.value(QStringLiteral("data")).toObject();
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.value() == absent)
            way.remove(it.key());
        else
            way.insert(it.key(), it.value());
    }
    page.insert(QStringLiteral("data"), way);
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.value() == absent)
            page.remove(it.key());
        else
            page.insert(it.key(), it.value());
    }
    return page;
}

// Registers the host's QtMultimedia player the way the host does, through the registrar.
inline void installHostVideo() {
    VideoOutputPluginRegisterWithRegistrar(TestSupport::hostRegistrar("video_output"));
}

inline void removeVideo() {
    Facilities::setVideoPlayerFactory(nullptr);
}

// A two-second VP9 clip made with ffmpeg; empty when ffmpeg is not there.
inline QString makeClip(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("clip.webm"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=160x90:rate=10"), QStringLiteral("-t"), QStringLiteral("2"),
                  QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

// The application root on a recording store with the rules accepted.
struct App {
    explicit App(QHash<QString, QString> settings = {}) {
        settings.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
        store = TestSupport::installRecordingStore(settings);
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        root->show();
    }
    Router *router() const { return root->router(); }
    // Goes to the page of one way and waits until its content stands; null when it does not.
    WayPage *openWay(const QString &wayId, int timeoutMs = 5000) const {
        router()->go(Locations::wayPage(wayId));
        WayPage *page = nullptr;
        const bool shown = TestSupport::waitUntil(
            [&] {
                page = qobject_cast<WayPage *>(router()->currentScreen());
                return page && page->findChild<QWidget *>(QStringLiteral("wayContent"));
            },
            timeoutMs);
        return shown ? page : nullptr;
    }
    QString snack() const { return root->snackBarHost()->currentText(); }

    TestSupport::RecordingSettingsStore *store;
    std::unique_ptr<Main> root;
};

template <typename T> T *find(const QWidget *in, const QString &objectName) {
    return in->findChild<T *>(objectName);
}

inline QString labelText(const QWidget *in, const QString &objectName) {
    const QLabel *label = find<QLabel>(in, objectName);
    return label ? label->text() : QString();
}

} // namespace WayTest
