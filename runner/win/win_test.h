#pragma once
// Shared by the parts of platform_win_test (see platform_win_test.cpp).

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wintest {

// One line per check, "ok" or "FAIL" with what differed; the run fails when any did.
bool check(bool ok, const std::string &name, const std::string &detail = {});
// Something this system could not show, said once.
void note(const std::string &text);
extern int g_checks;
extern int g_failures;

std::string narrow(std::wstring_view text);
// A byte string as a C literal would spell it, so a failure shows what arrived.
std::string quoted(const std::string &bytes);
std::string quoted(const std::vector<std::string> &list);
bool underWine();

// The probe's report: key to values, in the order written.
using Report = std::multimap<std::string, std::string>;
std::string first(const Report &report, const std::string &key);
void dump(const Report &report);
std::wstring tempFile(const wchar_t *name);
Report readReport(const std::wstring &path);
void appendReport(const std::wstring &path, const std::string &key, const std::string &value);

struct Run {
    bool started = false;
    bool finished = false;
    DWORD exitCode = ~0u;
};
// Starts `application` with exactly `commandLine` (its first token included) and
// waits for it; a child that hangs is ended after a minute.
Run runProcess(const std::wstring &application, std::wstring commandLine, DWORD flags,
               const STARTUPINFOW *startup = nullptr, bool inheritHandles = false);
std::wstring quotedPath(const std::wstring &path);
std::wstring modulePath();

// host_probe.exe and this program.
extern std::wstring g_probe;
extern std::wstring g_self;
// Runs the probe (directly or through this program in a role) and reads its report.
Report runProbe(const std::wstring &application, const std::wstring &commandLine, DWORD flags,
                const std::string &name);

std::optional<DWORD> readDword(HKEY root, const wchar_t *key, const wchar_t *value);
bool writeValue(const wchar_t *key, const wchar_t *value, DWORD type, const void *data, DWORD size);
bool writeDword(const wchar_t *key, const wchar_t *value, DWORD data);
void deleteValue(const wchar_t *key, const wchar_t *value);

// The groups of checks.
void commandLineArrivesAsUtf8();
void monitorDpiAnswersTheSystem();
void appModeAndTitleBar();
void versionBlockReadsBack();
void iconAndManifest(const Report &probeReport);
void comApartment(const Report &probeReport);
void consoleAtStart();
void mediaToolsAreFoundByName();
// This program as the probe's parent, in the ways the program gets started.
int consoleParentRole(const std::wstring &probePath, bool redirectStdout);
int detachedParentRole(const std::wstring &probePath, bool debug, bool nulHandles);

} // namespace wintest
