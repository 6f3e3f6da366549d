// The console at start, in the ways the program gets started: from a prompt
// (with and without redirected output), from Explorer, under a debugger.
#include "win_test.h"

#include "probe_report.h"

#include <cstdio>
#include <cstring>

namespace wintest {

// Roles this program takes as the probe's parent (first argument "--role").
int consoleParentRole(const std::wstring &probePath, bool redirectStdout) {
    // Started with a console of its own, like a command prompt.
    // A prompt gives a GUI program no standard handles, unless it redirects one.
    const std::wstring fileName = tempFile(L"lorvans_probe_stdout.txt");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (redirectStdout) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        file = ::CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                             nullptr);
        startup.hStdOutput = file;
    }
    const Run run = runProcess(probePath, quotedPath(probePath), 0, &startup, redirectStdout);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);

    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    const std::string shown = console != INVALID_HANDLE_VALUE ? probe::consoleText(console) : std::string();
    if (console != INVALID_HANDLE_VALUE)
        ::CloseHandle(console);
    const std::wstring report = _wgetenv(probe::kReportVariable);
    appendReport(report, "parent_has_console", console != INVALID_HANDLE_VALUE ? "1" : "0");
    appendReport(report, "parent_shows_stdout",
                 shown.find(probe::kStdoutMarker) != std::string::npos ? "1" : "0");
    appendReport(report, "parent_shows_stderr",
                 shown.find(probe::kStderrMarker) != std::string::npos ? "1" : "0");
    if (redirectStdout) {
        FILE *written = _wfopen(fileName.c_str(), L"rb");
        char buffer[256] = {};
        if (written) {
            std::fread(buffer, 1, sizeof(buffer) - 1, written);
            std::fclose(written);
        }
        appendReport(report, "file_has_stdout", strstr(buffer, probe::kStdoutMarker) ? "1" : "0");
        ::DeleteFileW(fileName.c_str());
    }
    return run.finished ? int(run.exitCode) : 98;
}

int detachedParentRole(const std::wstring &probePath, bool debug, bool nulHandles) {
    const std::wstring report = _wgetenv(probe::kReportVariable);
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE)
        ::CloseHandle(console);
    if (!debug) {
        const Run run = runProcess(probePath, quotedPath(probePath), 0);
        appendReport(report, "parent_has_console", console != INVALID_HANDLE_VALUE ? "1" : "0");
        return run.finished ? int(run.exitCode) : 98;
    }
    // A minimal debugger: the probe sees IsDebuggerPresent() and must open a console.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (nulHandles) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, 0, nullptr);
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    }
    PROCESS_INFORMATION process{};
    std::wstring command = quotedPath(probePath);
    const bool started = ::CreateProcessW(probePath.c_str(), command.data(), nullptr, nullptr, nulHandles,
                                          DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &process);
    if (nul != INVALID_HANDLE_VALUE)
        ::CloseHandle(nul);
    if (!started)
        return 97;
    DWORD exitCode = 96;
    bool attached = false;
    const DWORD deadline = ::GetTickCount() + 60000;
    for (;;) {
        DEBUG_EVENT event{};
        if (!::WaitForDebugEvent(&event, 1000)) {
            if (::GetTickCount() > deadline) {
                ::TerminateProcess(process.hProcess, 99);
                break;
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            attached = true;
            if (event.u.CreateProcessInfo.hFile)
                ::CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                ::CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is ours to pass; anything else is the probe's.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            break;
        default:
            break;
        }
        const bool done = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (done)
            break;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    appendReport(report, "parent_has_console", console != INVALID_HANDLE_VALUE ? "1" : "0");
    appendReport(report, "debugged", attached ? "1" : "0");
    return int(exitCode);
}

void consoleAtStart() {
    auto viaRole = [](const wchar_t *role) {
        return quotedPath(g_self) + L" --role " + role + L" " + quotedPath(g_probe);
    };
    auto is = [](const Report &r, const char *key, const char *value) { return first(r, key) == value; };
    bool allMet = true;
    auto expect = [&allMet](bool met, const std::string &name, const std::string &detail = {}) {
        allMet = check(met, name, met ? std::string() : detail) && allMet;
    };
    // Whether a stream's output reached the console. Wine's C runtime cannot reopen a
    // stream that started without a descriptor (its freopen gives no stream), Windows'
    // can: there it is a note, and the runs with descriptors check the reopening.
    auto expectShown = [&](const Report &r, const std::string &name, const char *shownKey,
                           const char *descriptorKey) {
        if (!is(r, shownKey, "1") && underWine() && is(r, descriptorKey, "0")) {
            note(name + ": not checked here (Wine cannot reopen a stream without a descriptor)");
            return;
        }
        expect(is(r, shownKey, "1"), name, std::string(shownKey) + "=" + first(r, shownKey));
    };
    auto finish = [&allMet](const Report &r) {
        if (!allMet)
            dump(r);
        allMet = true;
    };

    // From a command prompt (which gives a GUI program no handles): the output goes
    // to the prompt's console, no new one opens.
    std::string s = "console, started from a prompt";
    Report r = runProbe(g_self, viaRole(L"console-parent"), CREATE_NO_WINDOW, s);
    if (!r.empty()) {
        expect(is(r, "parent_has_console", "1"), s + ": the prompt has a console");
        expect(is(r, "console", "yes"), s + ": attached to it", "console=" + first(r, "console"));
        expectShown(r, s + ": standard output shows in the prompt's console", "parent_shows_stdout",
                    "stdout_had_descriptor");
        expectShown(r, s + ": standard error shows in the prompt's console", "parent_shows_stderr",
                    "stderr_had_descriptor");
        finish(r);
    }

    // Output the prompt redirected to a file stays there.
    s = "console, output redirected";
    r = runProbe(g_self, viaRole(L"console-parent-redirected"), CREATE_NO_WINDOW, s);
    if (!r.empty()) {
        expect(is(r, "file_has_stdout", "1") && is(r, "parent_shows_stdout", "0"),
               s + ": standard output stays in the file");
        expectShown(r, s + ": standard error shows in the console", "parent_shows_stderr",
                    "stderr_had_descriptor");
        finish(r);
    }

    // From Explorer: no console at all.
    s = "console, started without one";
    r = runProbe(g_self, viaRole(L"detached"), DETACHED_PROCESS, s);
    if (!r.empty()) {
        expect(is(r, "parent_has_console", "0"), s + ": the parent has none");
        expect(is(r, "console", "none"), s + ": none is opened");
        finish(r);
    }

    // Under a debugger without a parent console: a new console gets the output,
    // whether the debugger gave the program no handles or handles of its own.
    for (const auto &[role, variant] :
         {std::pair{L"debugger", "no handles"}, std::pair{L"debugger-nul", "NUL handles"}}) {
        s = std::string("console, under a debugger, ") + variant;
        r = runProbe(g_self, viaRole(role), DETACHED_PROCESS, s);
        if (r.empty())
            continue;
        expect(is(r, "debugged", "1") && is(r, "parent_has_console", "0"),
               s + ": debugged, the parent has no console");
        expect(is(r, "console", "yes"), s + ": a console is opened");
        expectShown(r, s + ": standard output shows in it", "stdout_shown", "stdout_had_descriptor");
        expectShown(r, s + ": standard error shows in it", "stderr_shown", "stderr_had_descriptor");
        finish(r);
    }
}

} // namespace wintest
