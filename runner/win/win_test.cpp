// What the checks of platform_win_test share: reporting, child processes and
// their reports, the registry.
#include "win_test.h"

#include "probe_report.h"

namespace wintest {

// Runs child processes for the checks, collects what they report, and keeps the tally. runProbe
// clears the old report file, passes its path through the environment, starts the child with
// runProcess, and parses the key=value lines into a multimap once the child has exited with 0.
// Results go through check, which updates the two counters here and prints a line. The report path
// is one fixed temporary file shared by every run, so probes must run one after another.
int g_checks = 0;
int g_failures = 0;
std::wstring g_probe;
std::wstring g_self;

// Returns ok unchanged so a caller can stop when later steps depend on it. The detail is printed
// for passing checks too.
bool check(bool ok, const std::string &name, const std::string &detail) {
    ++g_checks;
    if (!ok)
        ++g_failures;
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed per line so that output still appears if a later check crashes, and stays in order
    // with what child processes print.
    std::fflush(stdout);
    return ok;
}

void note(const std::string &text) {
    std::printf("note %s\n", text.c_str());
    std::fflush(stdout);
}

// Works per UTF-16 unit, so a character outside the basic plane becomes two question marks.
std::string narrow(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// A byte string as a C literal would spell it, so a failure shows what arrived.
std::string quoted(const std::string &bytes) {
    std::string out = "\"";
    // Unsigned matters here: byte 0xE9 prints as \xE9, where a negative char would widen to
    // \xFFFFFFE9. Quotes and backslashes are written as hex too, so a" comes out as "a\x22".
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string quoted(const std::vector<std::string> &list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + quoted(list[i]);
    return out + "]";
}

// Wine's ntdll exports this function and Windows' own does not, so finding it is enough; it is
// never called.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// An absent key gives "(missing)" instead of an error, so a comparison against a real value fails
// and shows why.
std::string first(const Report &report, const std::string &key) {
    const auto it = report.find(key);
    return it == report.end() ? std::string("(missing)") : it->second;
}

std::wstring tempFile(const wchar_t *name) {
    wchar_t dir[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, dir);
    // GetTempPathW's result ends in a backslash, so the name can follow directly. No file is
    // created here.
    return std::wstring(dir, length) + name;
}

Report readReport(const std::wstring &path) {
    Report report;
    FILE *file = _wfopen(path.c_str(), L"rb");
    // A file that can't be opened gives an empty report, the same as one with no usable lines.
    if (!file)
        return report;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string lineText(buffer);
        // The file is opened in binary mode, so a Windows line end arrives as both characters and
        // both are removed.
        while (!lineText.empty() && (lineText.back() == '\n' || lineText.back() == '\r'))
            lineText.pop_back();
        // Splits at the first equals sign, so "a=b=c" is key "a" with value "b=c". Lines without
        // one are dropped, and a repeated key keeps all its values.
        const size_t eq = lineText.find('=');
        if (eq != std::string::npos)
            report.emplace(lineText.substr(0, eq), lineText.substr(eq + 1));
    }
    std::fclose(file);
    return report;
}

void appendReport(const std::wstring &path, const std::string &key, const std::string &value) {
    // Append mode keeps the lines already in the report. If the file can't be opened, the line is
    // silently dropped.
    if (FILE *file = _wfopen(path.c_str(), L"ab")) {
        std::fprintf(file, "%s=%s\n", key.c_str(), value.c_str());
        std::fclose(file);
    }
}

// Starts `application` with exactly `commandLine` (its first token included) and
// waits for it; a child that hangs is ended after a minute.
Run runProcess(const std::wstring &application, std::wstring commandLine, DWORD flags,
               const STARTUPINFOW *startup, bool inheritHandles) {
    // No standard handles unless the caller gives some, as when Explorer starts a program.
    STARTUPINFOW defaults{};
    defaults.cb = sizeof(defaults);
    defaults.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    Run run;
    // CreateProcessW may write into the command line, which is why this function takes its own
    // copy. The null environment means the child inherits this process's, including the report
    // variable runProbe sets.
    run.started = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles,
                                   flags, nullptr, nullptr,
                                   const_cast<STARTUPINFOW *>(startup ? startup : &defaults), &process);
    // The process and thread handles exist only after a successful start, so nothing needs closing
    // here.
    if (!run.started)
        return run;
    run.finished = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    // finished stays false after the forced end, so callers can tell a hang from a normal exit
    // whatever the exit code says.
    if (!run.finished)
        ::TerminateProcess(process.hProcess, 99);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}

namespace {
const std::wstring g_report = tempFile(L"lorvans_probe_report.txt");

} // namespace

// Runs the probe (directly or through this program in a role) and reads its report.
Report runProbe(const std::wstring &application, const std::wstring &commandLine, DWORD flags,
                const std::string &name) {
    ::DeleteFileW(g_report.c_str());
    ::SetEnvironmentVariableW(probe::kReportVariable, g_report.c_str());
    // The old report is deleted before the start, so a child that writes nothing can't pass off an
    // earlier run's lines as its own.
    const Run run = runProcess(application, commandLine, flags);
    // All three conditions are needed. On failure the empty report makes later lookups through
    // first yield "(missing)".
    if (!check(run.started && run.finished && run.exitCode == 0, name + ": ran and exited with 0",
               run.started ? "exit code " + std::to_string(run.exitCode) : "could not start"))
        return {};
    return readReport(g_report);
}

std::wstring quotedPath(const std::wstring &path) {
    return L"\"" + path + L"\"";
}

std::optional<DWORD> readDword(HKEY root, const wchar_t *key, const wchar_t *value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    // A value of another type is refused as well as an absent one, so a stored 0 stays distinct
    // from no value.
    if (::RegGetValueW(root, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

bool writeValue(const wchar_t *key, const wchar_t *value, DWORD type, const void *data, DWORD size) {
    // Creates the key when it doesn't exist yet. The size is in bytes, so for a string it must
    // count the terminator at two bytes per character.
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, key, value, type, data, size) == ERROR_SUCCESS;
}

bool writeDword(const wchar_t *key, const wchar_t *value, DWORD data) {
    return writeValue(key, value, REG_DWORD, &data, sizeof(data));
}

// Removes just the value; the key stays, even if writeValue created it. An absent value is not
// reported.
void deleteValue(const wchar_t *key, const wchar_t *value) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, value);
}

void dump(const Report &report) {
    for (const auto &[key, value] : report)
        note("  " + key + "=" + value);
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        // A truncated path returns the full buffer size, so only a smaller length is complete.
        // Otherwise the buffer doubles, 260 to 520 to 1040, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace wintest
