// The media tools' names and the program search that finds them (app/mediatools/
// ToolNames.h), compiled for Windows: ffmpeg.exe and ffprobe.exe, looked up in the
// program's own folder, then in PATH's absolute folders (quoted ones too, with blanks
// and Cyrillic), never through a relative entry; the file found starts as a program.
// Stand-ins for the tools are copies of this program, which answers their role.
#include "win_test.h"

#include "mediatools/ToolNames.h"

namespace wintest {

namespace {

std::wstring makeFolder(const std::wstring &path) {
    ::CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

std::string shown(const std::optional<std::filesystem::path> &found) {
    return found ? narrow(found->wstring()) : std::string("(none)");
}

} // namespace

void mediaToolsAreFoundByName() {
    using mediatools::Tool;
    check(mediatools::toolFileName(Tool::Ffmpeg) == "ffmpeg.exe", "media tools: ffmpeg is ffmpeg.exe");
    check(mediatools::toolFileName(Tool::Ffprobe) == "ffprobe.exe", "media tools: ffprobe is ffprobe.exe");

    const std::wstring base =
        makeFolder(tempFile(L"lorvans tools \x041F\x0440\x043E\x0432\x0435\x0440\x043A\x0430"));
    const std::wstring empty = makeFolder(base + L"\\empty");
    const std::wstring bin = makeFolder(base + L"\\ffmpeg \x0441\x0431\x043E\x0440\x043A\x0430; bin");
    const std::wstring own = makeFolder(base + L"\\own");
    const std::wstring current = makeFolder(base + L"\\current");
    const std::wstring ffmpeg = bin + L"\\ffmpeg.exe";
    check(::CopyFileW(g_self.c_str(), ffmpeg.c_str(), FALSE) != 0, "media tools: stand-in ffmpeg.exe placed");
    // In the folder the program runs from: reachable only through a relative entry.
    ::CopyFileW(g_self.c_str(), (current + L"\\ffprobe.exe").c_str(), FALSE);
    wchar_t saved[MAX_PATH];
    const DWORD savedLength = ::GetCurrentDirectoryW(MAX_PATH, saved);
    ::SetCurrentDirectoryW(current.c_str());

    // A folder with a ';' in its name is given in quotes; empty and relative entries too.
    const std::wstring path = empty + L";;\"" + bin + L"\";.;current;" + empty + L"\\";
    const auto found = mediatools::findTool(Tool::Ffmpeg, path, own);
    check(found && found->wstring() == ffmpeg, "media tools: ffmpeg.exe found in a quoted folder of PATH",
          shown(found));
    const auto probe = mediatools::findTool(Tool::Ffprobe, path, own);
    check(!probe, "media tools: a relative PATH entry is not searched", shown(probe));
    check(mediatools::searchFolders(path, own).size() == 4,
          "media tools: the own folder and PATH's three absolute entries");

    ::CopyFileW(g_self.c_str(), (own + L"\\ffprobe.exe").c_str(), FALSE);
    const auto ownProbe = mediatools::findTool(Tool::Ffprobe, path, own);
    check(ownProbe && ownProbe->wstring() == own + L"\\ffprobe.exe",
          "media tools: the program's own folder first", shown(ownProbe));

    if (found) {
        const Run run =
            runProcess(found->wstring(), quotedPath(found->wstring()) + L" --role media-tool -version", 0);
        check(run.started && run.finished && run.exitCode == 42, "media tools: the file found starts",
              run.started ? "exit code " + std::to_string(run.exitCode) : "could not start");
    }

    if (savedLength)
        ::SetCurrentDirectoryW(saved);
    for (const std::wstring &file : {ffmpeg, current + L"\\ffprobe.exe", own + L"\\ffprobe.exe"})
        ::DeleteFileW(file.c_str());
    for (const std::wstring &folder : {empty, bin, own, current, base})
        ::RemoveDirectoryW(folder.c_str());
}

} // namespace wintest
