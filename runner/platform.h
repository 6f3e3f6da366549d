#pragma once
// The few operating-system calls the host makes, behind one small interface:
// platform_win.cpp has the real Windows calls, platform_posix.cpp what each
// means on a POSIX desktop.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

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
int monitorDpi(QPoint point);
// The user's app mode: true for light, false for dark, nothing when unreadable.
std::optional<bool> appsUseLightTheme();
// Dark title bar when the app mode is dark (desktop window manager attribute 20).
void applyTitleBarTheme(QWidget *window);
// Scales the non-client area with the DPI where the system offers it.
void enableNonClientDpiScaling(QWidget *window);

// Portable helpers the platform files share (and tests check).
// UTF-8 validity: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// UTF-16 to UTF-8; "" when the input holds an unpaired surrogate.
std::string utf16ToUtf8Strict(std::u16string_view text);
// Window rectangle in pixels for a logical origin and size at a DPI: each
// product of logical value and DPI/96 truncated towards zero.
QRect scaledWindowRect(QPoint origin, QSize size, int dpi);

} // namespace platform
