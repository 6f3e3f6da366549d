#pragma once
// The registry of platform facilities the app asks for instead of calling the
// platform: the host registers real ones at start, tests register their own.
// Registered objects are owned here until replaced or cleared.

#include <QString>
#include <memory>

class SettingsStore;
class UrlLauncher;
class FileExplorer;
class FilePicker;
class ShareSheet;
class Clipboard;
class PackageInfo;
class WebView;
class VolumeControl;
class VideoPlayerFactory;
class MediaLibraries;

namespace Facilities {

using Destroy = void (*)(void *);

// Registers by interface name ("SettingsStore", "UrlLauncher", ...); false for an unknown name.
bool registerByName(const QString &interfaceName, void *facility, Destroy destroy);
QStringList registeredNames(); // in registration order
void clear();

void setSettingsStore(std::unique_ptr<SettingsStore> store);
void setUrlLauncher(std::unique_ptr<UrlLauncher> launcher);
void setFileExplorer(std::unique_ptr<FileExplorer> explorer);
void setFilePicker(std::unique_ptr<FilePicker> picker);
void setShareSheet(std::unique_ptr<ShareSheet> sheet);
void setClipboard(std::unique_ptr<Clipboard> clipboard);
void setPackageInfo(std::unique_ptr<PackageInfo> info);
void setVideoPlayerFactory(std::unique_ptr<VideoPlayerFactory> factory);

// Each returns the registered facility, or a built-in one where the app has a
// sensible default (clipboard, package information, an in-memory store).
SettingsStore &settingsStore();
UrlLauncher &urlLauncher();
FileExplorer &fileExplorer();
ShareSheet &shareSheet();
Clipboard &clipboard();
PackageInfo &packageInfo();
WebView *webView();
VolumeControl *volumeControl();
VideoPlayerFactory *videoPlayerFactory();
MediaLibraries *mediaLibraries();
// Null unless registered: the screens fall back to the desktop's dialog (a widget).
FilePicker *filePicker();

} // namespace Facilities
