/*
 * Keeps one process-wide table from interface name to a type-erased object and the function that
 * frees it. Objects come in through registerByName() as raw pointers, or through the typed
 * setters, which wrap the deletion themselves; both end in Registry::set(). The getters cast the
 * stored pointer back to its interface. Those returning a reference build and register a desktop
 * or in-memory default when the slot is empty, while those returning a pointer give null. No lock
 * guards the table.
 */
#include "Facilities.h"

#include "common/Log.h"

#include "Clipboard.h"
#include "FileExplorer.h"
#include "FilePicker.h"
#include "MemorySettingsStore.h"
#include "PackageInfo.h"
#include "SettingsStore.h"
#include "ShareSheet.h"
#include "UrlLauncher.h"
#include "VideoPlayer.h"
#include "VolumeControl.h"
#include "WebView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <QUrl>

namespace {

// A null destroy leaves the object's lifetime to whoever registered it: the registry then only
// forgets the pointer.
struct Slot {
    void *object = nullptr;
    Facilities::Destroy destroy = nullptr;
};

// Only registerByName() checks this list. WebView, VolumeControl and MediaLibraries have no typed
// setter here, so that is their one way in.
const QStringList &knownNames() {
    static const QStringList names = {
        QStringLiteral("WebView"),        QStringLiteral("SettingsStore"),
        QStringLiteral("MediaLibraries"), QStringLiteral("VideoPlayerFactory"),
        QStringLiteral("ShareSheet"),     QStringLiteral("UrlLauncher"),
        QStringLiteral("VolumeControl"),  QStringLiteral("Clipboard"),
        QStringLiteral("PackageInfo"),    QStringLiteral("FileExplorer"),
        QStringLiteral("FilePicker"),
    };
    return names;
}

struct Registry {
    QHash<QString, Slot> m_slots;
    QStringList order;
    ~Registry() { clear(); }
    // The new slot is in place before the old object is destroyed, so a lookup made from its
    // destructor finds the replacement. Registering the same pointer again destroys nothing. A
    // name registered again moves to the end: WebView, Clipboard, WebView lists as Clipboard,
    // WebView. A null object empties the slot and drops the name from the order.
    void set(const QString &name, void *object, Facilities::Destroy destroy) {
        Slot old = m_slots.value(name);
        m_slots.insert(name, {object, destroy});
        order.removeAll(name);
        if (object)
            order << name;
        if (old.object && old.destroy && old.object != object)
            old.destroy(old.object);
    }
    // Empties the table before destroying from the copy, so a destructor that looks up a facility
    // gets nothing rather than a dangling pointer. Objects go in hash order, not in registration
    // order.
    void clear() {
        const auto all = m_slots;
        m_slots.clear();
        order.clear();
        for (const Slot &s : all) {
            if (s.object && s.destroy)
                s.destroy(s.object);
        }
    }
    // The cast is unchecked: the void pointer must have been made from a T pointer, not from one
    // to a derived class, or the address may be wrong under multiple inheritance.
    template <typename T> T *get(const QString &name) const {
        return static_cast<T *>(m_slots.value(name).object);
    }
};

// Built on first use; its destructor clears what is still registered at program exit.
Registry &registry() {
    static Registry r;
    return r;
}

// The pointer is erased and restored as the same T, which get() relies on. Deleting through T
// reaches the concrete class by the interface's virtual destructor. The lambda captures nothing,
// so it converts to a plain Destroy pointer.
template <typename T> void setTyped(const QString &name, std::unique_ptr<T> object) {
    registry().set(name, object.release(), [](void *p) { delete static_cast<T *>(p); });
}

class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override {
        // The check comes first and short-circuits: a file: link gives false without reaching the
        // desktop.
        co_return isLaunchableUrl(url) && QDesktopServices::openUrl(url);
    }
};

class DesktopFileExplorer final : public FileExplorer {
public:
    QCoro::Task<QString> openFolder(QString folder) override {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            co_return QString();
        co_return QStringLiteral("no file manager took the folder");
    }
};

// Without a registered share sheet the link is already on the clipboard; say where it went.
class ConsoleShareSheet final : public ShareSheet {
public:
    QCoro::Task<> share(QString text) override {
        qCInfo(lcMain, "share: %s", qUtf8Printable(text));
        co_return;
    }
};

class SystemClipboard final : public Clipboard {
public:
    QCoro::Task<> setText(QString text) override {
        QGuiApplication::clipboard()->setText(text);
        co_return;
    }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

class ApplicationPackageInfo final : public PackageInfo {
public:
    QString appName() const override { return QCoreApplication::applicationName(); }
    QString version() const override { return QCoreApplication::applicationVersion(); }
};

// The default is registered like any other facility, so it appears in registeredNames() and later
// calls return the same object. The reference holds only until that name is replaced or cleared;
// don't keep it across either.
template <typename T, typename Default> T &getOrDefault(const QString &name) {
    if (T *t = registry().get<T>(name))
        return *t;
    setTyped<T>(name, std::make_unique<Default>());
    return *registry().get<T>(name);
}

} // namespace

namespace Facilities {

// On false nothing was stored and destroy is not called, so the facility still belongs to the
// caller.
bool registerByName(const QString &interfaceName, void *facility, Destroy destroy) {
    if (!knownNames().contains(interfaceName))
        return false;
    registry().set(interfaceName, facility, destroy);
    return true;
}

QStringList registeredNames() {
    return registry().order;
}

void clear() {
    registry().clear();
}

void setSettingsStore(std::unique_ptr<SettingsStore> store) {
    setTyped(QStringLiteral("SettingsStore"), std::move(store));
}
void setUrlLauncher(std::unique_ptr<UrlLauncher> launcher) {
    setTyped(QStringLiteral("UrlLauncher"), std::move(launcher));
}
void setFileExplorer(std::unique_ptr<FileExplorer> explorer) {
    setTyped(QStringLiteral("FileExplorer"), std::move(explorer));
}
void setFilePicker(std::unique_ptr<FilePicker> picker) {
    setTyped(QStringLiteral("FilePicker"), std::move(picker));
}
void setShareSheet(std::unique_ptr<ShareSheet> sheet) {
    setTyped(QStringLiteral("ShareSheet"), std::move(sheet));
}
void setClipboard(std::unique_ptr<Clipboard> clipboard) {
    setTyped(QStringLiteral("Clipboard"), std::move(clipboard));
}
void setPackageInfo(std::unique_ptr<PackageInfo> info) {
    setTyped(QStringLiteral("PackageInfo"), std::move(info));
}
void setVideoPlayerFactory(std::unique_ptr<VideoPlayerFactory> factory) {
    setTyped(QStringLiteral("VideoPlayerFactory"), std::move(factory));
}

// Values written to the in-memory default are lost when another store is registered: set()
// destroys the default and copies nothing over.
SettingsStore &settingsStore() {
    return getOrDefault<SettingsStore, MemorySettingsStore>(QStringLiteral("SettingsStore"));
}
UrlLauncher &urlLauncher() {
    return getOrDefault<UrlLauncher, DesktopUrlLauncher>(QStringLiteral("UrlLauncher"));
}
FileExplorer &fileExplorer() {
    return getOrDefault<FileExplorer, DesktopFileExplorer>(QStringLiteral("FileExplorer"));
}
ShareSheet &shareSheet() {
    return getOrDefault<ShareSheet, ConsoleShareSheet>(QStringLiteral("ShareSheet"));
}
Clipboard &clipboard() {
    return getOrDefault<Clipboard, SystemClipboard>(QStringLiteral("Clipboard"));
}
PackageInfo &packageInfo() {
    return getOrDefault<PackageInfo, ApplicationPackageInfo>(QStringLiteral("PackageInfo"));
}
WebView *webView() {
    return registry().get<WebView>(QStringLiteral("WebView"));
}
VolumeControl *volumeControl() {
    return registry().get<VolumeControl>(QStringLiteral("VolumeControl"));
}
VideoPlayerFactory *videoPlayerFactory() {
    return registry().get<VideoPlayerFactory>(QStringLiteral("VideoPlayerFactory"));
}
FilePicker *filePicker() {
    return registry().get<FilePicker>(QStringLiteral("FilePicker"));
}
MediaLibraries *mediaLibraries() {
    return registry().get<MediaLibraries>(QStringLiteral("MediaLibraries"));
}

} // namespace Facilities
