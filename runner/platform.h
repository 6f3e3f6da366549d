#pragma once
// The few operating-system calls the host makes, behind one small interface:
// platform_win.cpp has the real Windows calls, platform_posix.cpp what each
// means on a POSIX desktop. The core below needs only the standard library, so
// the Windows side builds and is checked without Qt (runner/win/); the Qt forms
// at the end are thin conversions for the window code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A top-level window as the system knows it (HWND on Windows); the Qt side
// hands it over. Null means no window: the calls taking one then do nothing.
using NativeWindow = void *;

// Attach to the parent's console; under a debugger without one, open a new
// console and point standard output and error at it.
void attachConsole();
// COM for this thread as a single-threaded apartment (Windows); no-op elsewhere.
bool initializeCom();
void uninitializeCom();

// The command-line arguments after the program name as UTF-8. An argument that
// cannot be converted becomes "" in its place, so positions stay.
std::vector<std::string> entryArguments(int argc, char **argv);

// DPI of the monitor nearest to a point (96 = 100 %).
int monitorDpi(int x, int y);
// The user's app mode: true for light, false for dark, nothing when unreadable.
std::optional<bool> appsUseLightTheme();
// Dark title bar when the app mode is dark (desktop window manager attribute 20).
void applyTitleBarTheme(NativeWindow window);
// Scales the non-client area with the DPI where the system offers it.
void enableNonClientDpiScaling(NativeWindow window);

// Shows a folder (UTF-8 path) in the system's file manager: on Windows `explorer` with the
// folder as its one argument, never through a shell. Empty on success, else why not.
std::string openFolder(const std::string &folderUtf8);

// Portable helpers the platform files share (and tests check).
// UTF-8 validity: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// UTF-16 to UTF-8; "" when the input holds an unpaired surrogate.
std::string utf16ToUtf8Strict(std::u16string_view text);
// A logical length in pixels at a DPI: the product with DPI/96, truncated
// towards zero (12.5 becomes 12).
int scaledByDpi(int logical, int dpi);
// One argument of a Windows command line as the C runtime's parser reads it back: quoted,
// inner quotes escaped, backslashes doubled where they precede a quote.
std::u16string quotedWindowsArgument(std::u16string_view argument);

} // namespace platform

#ifdef QT_CORE_LIB
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

namespace platform {

inline int monitorDpi(QPoint point) {
    return monitorDpi(point.x(), point.y());
}

// Window rectangle in pixels for a logical origin and size at a DPI.
inline QRect scaledWindowRect(QPoint origin, QSize size, int dpi) {
    return QRect(scaledByDpi(origin.x(), dpi), scaledByDpi(origin.y(), dpi), scaledByDpi(size.width(), dpi),
                 scaledByDpi(size.height(), dpi));
}

// A window rectangle (logical units, the client area) kept inside the screen's free area
// with room for the window manager's frame around it: at 150 % or 200 % a small screen holds
// less than the default size, and a window past its edges, or with its title bar above the
// screen, hides its own controls and cannot be dragged. The origin stays where it was asked
// for when the window fits from there.
inline QRect fittedWindowRect(QRect window, QRect available, QMargins frame = QMargins()) {
    if (available.isEmpty())
        return window;
    QRect room = available.marginsRemoved(frame);
    room.setSize(room.size().expandedTo(QSize(1, 1)));
    window.setSize(window.size().boundedTo(room.size()));
    window.moveLeft(std::clamp(window.x(), room.x(), room.x() + room.width() - window.width()));
    window.moveTop(std::clamp(window.y(), room.y(), room.y() + room.height() - window.height()));
    return window;
}

} // namespace platform
#endif
