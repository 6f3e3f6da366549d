// The Windows calls of the host: console, COM, command line, DPI, title bar.
#include "platform.h"

#include <QWidget>

// windows.h first: the other Windows headers need what it defines.
#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace platform {

namespace {
void createAndAttachConsole() {
    if (!::AllocConsole())
        return;
    FILE *unused;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}
} // namespace

void attachConsole() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        createAndAttachConsole();
}

bool initializeCom() {
    return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void uninitializeCom() {
    ::CoUninitialize();
}

static std::string utf8FromUtf16(const wchar_t *utf16) {
    if (!utf16)
        return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string out(size_t(length - 1), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, out.data(), length, nullptr,
                              nullptr) == 0)
        return {};
    return out;
}

std::vector<std::string> entryArguments(int, char **) {
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8FromUtf16(argv[i]));
    ::LocalFree(argv);
    return args;
}

int monitorDpi(QPoint point) {
    const POINT p{point.x(), point.y()};
    HMONITOR monitor = ::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
        ::GetProcAddress(::LoadLibraryA("Shcore.dll"), "GetDpiForMonitor"));
    UINT x = 96, y = 96;
    if (getDpi && SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)))
        return int(x);
    return 96;
}

std::optional<bool> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0;
}

void applyTitleBarTheme(QWidget *window) {
    const std::optional<bool> light = appsUseLightTheme();
    if (!light || !window)
        return;
    const BOOL dark = *light ? FALSE : TRUE;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20 /* immersive dark mode */, &dark,
                            sizeof(dark));
}

void enableNonClientDpiScaling(QWidget *window) {
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableFn = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableFn>(::GetProcAddress(user32, "EnableNonClientDpiScaling"));
        enable && window)
        enable(reinterpret_cast<HWND>(window->winId()));
    ::FreeLibrary(user32);
}

} // namespace platform
