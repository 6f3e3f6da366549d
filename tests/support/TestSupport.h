#pragma once
// Shared helpers of the test executables.

#include "facilities/SettingsStore.h"
#include "plugin_registrant.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Main;
class QAccessibleInterface;
class QWidget;

namespace TestSupport {

// A settings store in memory that records every operation, for screens and
// machines whose tests look at what was read and written.
class RecordingSettingsStore final : public SettingsStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

    QHash<QString, QString> values;
    QStringList log; // "read key", "write key=value", "delete key"
};

// Registers a fresh RecordingSettingsStore and returns it (owned by the registry).
RecordingSettingsStore *installRecordingStore(QHash<QString, QString> initial = {});

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// A negative check: runs the event loop for ms so that what must not happen (a second
// request, a late answer reaching a closed screen, a message nobody asked for) has had its
// chance; the checks after it show that it did not. Waiting for something that must happen
// is waitUntil's or QTRY_VERIFY's job, never this one's.
void expectQuiet(int ms);

// Waits (up to 20 s) until the screen on top of root is one isWanted accepts and no spinner
// shows anywhere in root: the screen has what it loads.
bool settledOn(const Main &root, const std::function<bool(QWidget *)> &isWanted);

// For a test class's initMain, before the application exists: the offscreen platform with
// one screen per device pixel ratio, side by side, each 1280x800 logical pixels, as two
// monitors of different density are.
void useOffscreenScreens(const QList<double> &ratios);

// A registrar of the host's engine (made once a process) for the plug-in of that name: what the
// program hands each plug-in's RegisterWithRegistrar at start.
PluginRegistrar hostRegistrar(const char *pluginName);

// Registers the host's own share sheet as the program does at start.
void registerHostShareSheet();

// The children of an accessibility interface that stand for no widget: the painted items.
QList<QAccessibleInterface *> paintedChildren(QAccessibleInterface *iface);

} // namespace TestSupport
