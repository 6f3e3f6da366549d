// The Windows calls of the host: console, COM, command line, DPI, title bar.
// Plain Win32 against windows.h only (no Qt), so it builds and is checked on
// its own with MinGW under Wine (runner/win/).
#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: the other Windows headers need what it defines.
#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace platform {

namespace {

constexpr DWORD kImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDKs

bool hasUsableHandle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points a standard stream at the console; when that fails, standard output's
// descriptor is copied onto `fallbackFd` so that descriptor at least works.
void reopenOnConsole(FILE *stream, int fallbackFd) {
    FILE *reopened = nullptr;
    // Some C runtimes report success without a stream: look at the stream itself.
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened)
        return;
    // A failed reopen may leave the stream without a descriptor: _dup2 of a bad
    // one would end the program through the C runtime's invalid-parameter handler.
    const int fd = _fileno(stdout);
    if (fd >= 0)
        _dup2(fd, fallbackFd);
}

void createAndAttachConsole() {
    if (!::AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

std::string utf8FromUtf16(const wchar_t *utf16) {
    if (!utf16)
        return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    // `length` counts the terminator; the string's own terminator slot takes it.
    std::string out(size_t(length - 1), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, out.data(), length, nullptr,
                              nullptr) == 0)
        return {};
    return out;
}

} // namespace

void attachConsole() {
    // A GUI program started from a command prompt has no standard handles of its
    // own; remember which ones the caller redirected, those stay where they point.
    const bool hadOut = hasUsableHandle(STD_OUTPUT_HANDLE);
    const bool hadErr = hasUsableHandle(STD_ERROR_HANDLE);
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Attached: the output is meant for that console, which the C runtime's
        // streams (set up before there was one) do not reach by themselves.
        if (!hadOut)
            reopenOnConsole(stdout, 1);
        if (!hadErr)
            reopenOnConsole(stderr, 2);
        if (!hadOut || !hadErr)
            std::ios::sync_with_stdio();
        return;
    }
    if (::IsDebuggerPresent())
        createAndAttachConsole();
}

bool initializeCom() {
    return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void uninitializeCom() {
    ::CoUninitialize();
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

int monitorDpi(int x, int y) {
    const HMONITOR monitor = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    // Shcore arrived with Windows 8.1; looked up so the program still starts without it.
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static const auto getDpi = [] {
        const HMODULE shcore = ::LoadLibraryW(L"Shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void *>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT dpiX = 96, dpiY = 96;
    if (getDpi && SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY)))
        return int(dpiX);
    return 96;
}

std::optional<bool> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD: a value of any other type fails the read.
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0;
}

void applyTitleBarTheme(NativeWindow window) {
    const std::optional<bool> light = appsUseLightTheme();
    if (!light || !window)
        return;
    const BOOL dark = *light ? FALSE : TRUE;
    ::DwmSetWindowAttribute(static_cast<HWND>(window), kImmersiveDarkMode, &dark, sizeof(dark));
}

void enableNonClientDpiScaling(NativeWindow window) {
    if (!window)
        return;
    // Windows 10 1607 and later; skipped silently on older systems.
    const HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableFn = BOOL(WINAPI *)(HWND);
    if (const auto enable = reinterpret_cast<EnableFn>(
            reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(static_cast<HWND>(window));
    ::FreeLibrary(user32);
}

std::string openFolder(const std::string &folderUtf8) {
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folderUtf8.data(),
                                             int(folderUtf8.size()), nullptr, 0);
    if (folderUtf8.empty() || length <= 0)
        return "the folder's name cannot be read";
    std::u16string folder(std::size_t(length), u'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folderUtf8.data(), int(folderUtf8.size()),
                          reinterpret_cast<wchar_t *>(folder.data()), length);
    // The explorer of the Windows folder itself, not whatever the search path finds first.
    wchar_t windows[MAX_PATH];
    const UINT windowsLength = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (windowsLength == 0 || windowsLength >= MAX_PATH)
        return "the Windows folder is unknown";
    std::wstring program(windows, windowsLength);
    program += L"\\explorer.exe";
    const std::u16string argument = quotedWindowsArgument(folder);
    std::wstring commandLine = L"explorer.exe ";
    commandLine.append(reinterpret_cast<const wchar_t *>(argument.data()), argument.size());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return "explorer could not be started (error " + std::to_string(::GetLastError()) + ")";
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

} // namespace platform
