#pragma once
// The file picker the upload screens use: the registered one (tests register their own),
// else the desktop's own open dialog.

class FilePicker;

namespace DesktopFilePicker {
FilePicker &picker();
}
