// Stand-in for lorvans.exe without the UI: a GUI program with the program's
// resources that makes the host's start-up calls in the program's order and
// writes what they gave to the file named by LORVANS_PROBE_REPORT, for
// platform_win_test to check.
#include "platform.h"
#include "probe_report.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The contexts are compared first because the plain awareness value is 2 for both per-monitor
// versions: version 1 comes out as "other-2", an unaware thread as "other-0".
std::string dpiAwareness() {
    const DPI_AWARENESS_CONTEXT context = ::GetThreadDpiAwarenessContext();
    if (::AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return "per-monitor-v2";
    return "other-" + std::to_string(int(::GetAwarenessFromDpiAwarenessContext(context)));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A GUI program's streams have no descriptor unless it was given handles.
    const bool stdoutHadDescriptor = _fileno(stdout) >= 0;
    const bool stderrHadDescriptor = _fileno(stderr) >= 0;
    // The two flags above are taken before this call, because attaching can reopen the streams and
    // hide how the process was started.
    platform::attachConsole();

    // CONOUT$ opens only if the process has a console by now, so the handle doubles as the test
    // for one.
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    const bool hasConsole = console != INVALID_HANDLE_VALUE;
    // The program's output goes through these streams (the log lines included).
    std::fprintf(stdout, "%s\n", probe::kStdoutMarker);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", probe::kStderrMarker);
    // Both streams are flushed before the console is read back, or buffered text would be missing
    // from it.
    std::fflush(stderr);
    const std::string shown = hasConsole ? probe::consoleText(console) : std::string();

    const bool comInitialised = platform::initializeCom();
    APTTYPE apartment = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // COM reports the first single-threaded apartment of a process as the main one, so either type
    // counts.
    const bool singleThreaded = SUCCEEDED(::CoGetApartmentType(&apartment, &qualifier)) &&
                                (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);

    const std::vector<std::string> args = platform::entryArguments(0, nullptr);
    const int dpi = platform::monitorDpi(10, 10);
    const HDC screen = ::GetDC(nullptr);
    const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);

    std::string report;
    auto line = [&report](const std::string &key, const std::string &value) {
        report += key + "=" + value + "\n";
    };
    line("console", hasConsole ? "yes" : "none");
    line("stdout_had_descriptor", stdoutHadDescriptor ? "1" : "0");
    line("stderr_had_descriptor", stderrHadDescriptor ? "1" : "0");
    line("stdout_shown", shown.find(probe::kStdoutMarker) != std::string::npos ? "1" : "0");
    line("stderr_shown", shown.find(probe::kStderrMarker) != std::string::npos ? "1" : "0");
    line("com_initialised", comInitialised ? "1" : "0");
    line("com_single_threaded", singleThreaded ? "1" : "0");
    line("arg_count", std::to_string(args.size()));
    // Hex keeps an argument on one line even if it holds a line break; the lines follow the order
    // of the arguments.
    for (const std::string &arg : args)
        line("arg", probe::toHex(arg));
    line("monitor_dpi", std::to_string(dpi));
    line("system_dpi", std::to_string(systemDpi));
    // The logical values 10, 10, 1280 and 720 in pixels: at 144 DPI the line reads
    // 15,15,1920,1080.
    line("window_rect", std::to_string(platform::scaledByDpi(10, dpi)) + "," +
                            std::to_string(platform::scaledByDpi(10, dpi)) + "," +
                            std::to_string(platform::scaledByDpi(1280, dpi)) + "," +
                            std::to_string(platform::scaledByDpi(720, dpi)));
    line("dpi_awareness", dpiAwareness());

    // Only a successful initialisation is paired with an uninitialise.
    if (comInitialised)
        platform::uninitializeCom();
    if (hasConsole)
        ::CloseHandle(console);

    const wchar_t *path = _wgetenv(probe::kReportVariable);
    if (!path)
        return 2;
    // Binary mode keeps the report's line ends as they are.
    FILE *file = _wfopen(path, L"wb");
    if (!file)
        return 3;
    const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    // Closing flushes the last bytes, so its failure counts as a failed write too. It is evaluated
    // first, which closes the file even after a short write.
    return std::fclose(file) == 0 && written ? 0 : 4;
}
