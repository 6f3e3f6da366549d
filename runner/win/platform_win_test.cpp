// Checks the host's Windows layer against a real Windows API (Windows itself, or
// Wine): the command line as UTF-8, monitor DPI and the window rectangle, the
// app-mode value and the title bar, the program's resources, and the console at
// start in the ways the program gets started. The program itself is played by
// host_probe, which carries the program's resources.
//
//   platform_win_test <path of host_probe.exe>
//
// It changes two per-user registry values for the run (the app mode and, under
// Wine only, the DPI) and puts back what was there before.
#include "win_test.h"

#include "platform.h"
#include "probe_report.h"

#include <dwmapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

namespace wintest {

// ---- command line ----------------------------------------------------------

void commandLineArrivesAsUtf8() {
    struct Case {
        const char *name;
        std::wstring tail; // after the program token
        std::vector<std::string> expected;
    };
    // The program token is quoted and has blanks: the split must skip it whole.
    const std::wstring program = L"\"C:\\Program Files\\lorvans\\lorvans.exe\"";
    const std::vector<Case> cases = {
        {"no arguments", L"", {}},
        {"cyrillic with blanks", L" \"Проезд по МКАД\" Дорога", {"Проезд по МКАД", "Дорога"}},
        {"escaped quotes", L" \"say \\\"hi\\\"\" \\\"bare\\\"", {"say \"hi\"", "\"bare\""}},
        {"backslashes", L" a\\b \"C:\\dir\\\\\" next", {"a\\b", "C:\\dir\\", "next"}},
        {"unpaired high surrogate keeps its place",
         L" first x\xD800"
         L"y \"last one\"",
         {"first", "", "last one"}},
        {"unpaired low surrogate first", L" \xDC00 tail", {"", "tail"}},
        {"surrogate pair", L" \xD83D\xDE97 ok", {"\xF0\x9F\x9A\x97", "ok"}},
        {"empty argument keeps its place", L" \"\" after", {"", "after"}},
        {"tab separates", L" one\ttwo", {"one", "two"}},
    };
    for (const Case &c : cases) {
        const std::string name = std::string("arguments, ") + c.name;
        const Report report = runProbe(g_probe, program + c.tail, 0, name);
        if (report.empty())
            continue;
        std::vector<std::string> got;
        const auto range = report.equal_range("arg");
        for (auto it = range.first; it != range.second; ++it)
            got.push_back(probe::fromHex(it->second));
        check(first(report, "arg_count") == std::to_string(got.size()) && got == c.expected, name,
              "got " + quoted(got) + ", expected " + quoted(c.expected));
    }
}

// ---- DPI -------------------------------------------------------------------

// The DPI Wine reports comes from this per-user value, read when a process starts.
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

void checkDpiReport(const Report &report, int dpi, const std::string &name) {
    const std::string expectedRect = std::to_string(platform::scaledByDpi(10, dpi)) + "," +
                                     std::to_string(platform::scaledByDpi(10, dpi)) + "," +
                                     std::to_string(platform::scaledByDpi(1280, dpi)) + "," +
                                     std::to_string(platform::scaledByDpi(720, dpi));
    check(first(report, "monitor_dpi") == std::to_string(dpi), name + ": monitorDpi",
          "got " + first(report, "monitor_dpi") + ", expected " + std::to_string(dpi));
    check(first(report, "window_rect") == expectedRect, name + ": window rectangle",
          "got " + first(report, "window_rect") + ", expected " + expectedRect);
}

void monitorDpiAnswersTheSystem() {
    // The arithmetic first, in its own right: 12.5 is truncated to 12.
    struct Scaled {
        int logical, dpi, pixels;
    };
    for (const Scaled s :
         {Scaled{10, 96, 10}, Scaled{10, 120, 12}, Scaled{720, 120, 900}, Scaled{10, 144, 15},
          Scaled{1280, 144, 1920}, Scaled{720, 144, 1080}, Scaled{1280, 168, 2240}}) {
        const int got = platform::scaledByDpi(s.logical, s.dpi);
        check(got == s.pixels,
              "scaledByDpi(" + std::to_string(s.logical) + ", " + std::to_string(s.dpi) + ")",
              "got " + std::to_string(got) + ", expected " + std::to_string(s.pixels));
    }

    const std::wstring command = quotedPath(g_probe);
    if (!underWine()) {
        // A real system's DPI changes only at sign-in: check against what it says now.
        const Report report = runProbe(g_probe, command, 0, "dpi");
        if (!report.empty())
            checkDpiReport(report, std::stoi(first(report, "system_dpi")), "dpi of this system");
        return;
    }
    const std::optional<DWORD> saved = readDword(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
    for (const int dpi : {96, 120, 144, 192}) {
        const std::string name = "dpi " + std::to_string(dpi);
        if (!check(writeDword(kDesktopKey, L"LogPixels", DWORD(dpi)), name + ": set"))
            continue;
        const Report report = runProbe(g_probe, command, 0, name);
        if (report.empty())
            continue;
        check(first(report, "system_dpi") == std::to_string(dpi), name + ": Wine reports it",
              "GetDeviceCaps says " + first(report, "system_dpi"));
        checkDpiReport(report, dpi, name);
    }
    if (saved)
        writeDword(kDesktopKey, L"LogPixels", *saved);
    else
        deleteValue(kDesktopKey, L"LogPixels");
}

// ---- app mode and title bar ------------------------------------------------

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr DWORD kImmersiveDarkMode = 20;

std::string text(std::optional<bool> value) {
    return value ? (*value ? "light" : "dark") : "unreadable";
}

// The attribute as the window has it: 1 dark, 0 not, -1 when the system does
// not let it be read back.
int darkTitleBar(HWND window) {
    BOOL dark = FALSE;
    if (!window || FAILED(::DwmGetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark))))
        return -1;
    return dark ? 1 : 0;
}

void appModeAndTitleBar() {
    // Keep the user's value (any type) to put it back afterwards.
    DWORD savedType = 0;
    BYTE saved[64];
    DWORD savedSize = sizeof(saved);
    const bool hadValue =
        ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_ANY | RRF_NOEXPAND,
                       &savedType, saved, &savedSize) == ERROR_SUCCESS;

    // A top-level window where the system can make one; Wine without a display
    // cannot, and a message-only window still takes the calls.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"Lorvans", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
    if (!window) {
        note("no top-level window here (no display); a message-only window takes the title-bar calls");
        window = ::CreateWindowExW(0, L"STATIC", L"Lorvans", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                   nullptr);
    }
    check(window != nullptr, "title bar: a window to set it on");
    bool readBackNoted = false;

    struct Case {
        const char *name;
        DWORD type; // 0: no value
        std::vector<BYTE> data;
        std::optional<bool> expected;
    };
    auto dword = [](DWORD v) {
        std::vector<BYTE> bytes(sizeof(v));
        memcpy(bytes.data(), &v, sizeof(v));
        return bytes;
    };
    const std::vector<Case> cases = {
        {"0 (dark)", REG_DWORD, dword(0), false},
        {"1 (light)", REG_DWORD, dword(1), true},
        {"value absent", 0, {}, std::nullopt},
        {"2 (not 0, light)", REG_DWORD, dword(2), true},
        {"0 as text", REG_SZ, {'0', 0, 0, 0}, std::nullopt},
        {"0 as 64-bit number", REG_QWORD, std::vector<BYTE>(8, 0), std::nullopt},
        {"0 again (dark)", REG_DWORD, dword(0), false},
    };
    int before = darkTitleBar(window);
    for (const Case &c : cases) {
        const std::string name = std::string("AppsUseLightTheme ") + c.name;
        const bool written = c.type ? writeValue(kPersonalizeKey, L"AppsUseLightTheme", c.type, c.data.data(),
                                                 DWORD(c.data.size()))
                                    : (deleteValue(kPersonalizeKey, L"AppsUseLightTheme"), true);
        if (!check(written, name + ": written"))
            continue;
        const std::optional<bool> light = platform::appsUseLightTheme();
        check(light == c.expected, name, "read " + text(light) + ", expected " + text(c.expected));
        if (!window)
            continue;
        platform::applyTitleBarTheme(window);
        const int dark = darkTitleBar(window);
        if (dark < 0) {
            if (!readBackNoted)
                note("the title-bar attribute cannot be read back here (DwmGetWindowAttribute 20 fails); "
                     "it was set without a crash");
            readBackNoted = true;
            continue;
        }
        // Dark for 0, light otherwise; an unreadable value leaves the bar as it was.
        const int expectedDark = c.expected ? (*c.expected ? 0 : 1) : before;
        check(dark == expectedDark, name + ": title bar", std::string("dark is ") + (dark ? "on" : "off"));
        before = dark;
    }
    platform::applyTitleBarTheme(nullptr);
    check(true, "title bar: no window is a no-op");
    if (window) {
        platform::enableNonClientDpiScaling(window);
        ::DestroyWindow(window);
    }
    platform::enableNonClientDpiScaling(nullptr);
    check(true, "non-client DPI scaling: called with and without a window");

    if (hadValue)
        writeValue(kPersonalizeKey, L"AppsUseLightTheme", savedType, saved, savedSize);
    else
        deleteValue(kPersonalizeKey, L"AppsUseLightTheme");
}

// ---- the file explorer's argument ------------------------------------------

// A folder handed to explorer comes back from the system's own split as one argument,
// whatever blanks, quotes or trailing backslashes it holds.
void folderIsOneArgument() {
    const std::vector<std::wstring> folders = {
        L"C:\\Videos",
        L"C:\\My Videos\\Проезд по МКАД",
        L"C:\\ends with a backslash\\",
        L"\\\\server\\share\\a b",
        L"C:\\a \"quoted\" name & more; | x",
    };
    for (const std::wstring &folder : folders) {
        const std::u16string argument =
            platform::quotedWindowsArgument(std::u16string(folder.begin(), folder.end()));
        const std::wstring line = L"explorer.exe " + std::wstring(argument.begin(), argument.end());
        int argc = 0;
        wchar_t **argv = ::CommandLineToArgvW(line.c_str(), &argc);
        const bool one = argv && argc == 2 && folder == argv[1];
        if (argv)
            ::LocalFree(argv);
        check(one, "explorer argument stays one: " + narrow(folder));
    }
}

// ---- COM -------------------------------------------------------------------

void comApartment(const Report &probeReport) {
    check(first(probeReport, "com_initialised") == "1" && first(probeReport, "com_single_threaded") == "1",
          "COM: the program's thread is a single-threaded apartment");
}

} // namespace wintest

using namespace wintest;

int main() {
    int argc = 0;
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    ::LocalFree(argv);
    g_self = modulePath();

    // A copy of this program standing in for a media tool.
    if (args.size() >= 3 && args[1] == L"--role" && args[2] == L"media-tool")
        return 42;
    if (args.size() == 4 && args[1] == L"--role") {
        if (args[2] == L"console-parent")
            return consoleParentRole(args[3], false);
        if (args[2] == L"console-parent-redirected")
            return consoleParentRole(args[3], true);
        if (args[2] == L"detached")
            return detachedParentRole(args[3], false, false);
        if (args[2] == L"debugger")
            return detachedParentRole(args[3], true, false);
        if (args[2] == L"debugger-nul")
            return detachedParentRole(args[3], true, true);
        return 90;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: platform_win_test <path of host_probe.exe>\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    g_probe = ::GetFullPathNameW(args[1].c_str(), MAX_PATH, full, nullptr) ? full : args[1];
    if (underWine())
        note("running under Wine");

    commandLineArrivesAsUtf8();
    monitorDpiAnswersTheSystem();
    appModeAndTitleBar();
    versionBlockReadsBack();
    const Report plain = runProbe(g_probe, quotedPath(g_probe), 0, "probe");
    iconAndManifest(plain);
    comApartment(plain);
    folderIsOneArgument();
    consoleAtStart();
    mediaToolsAreFoundByName();

    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    return g_failures == 0 ? 0 : 1;
}
