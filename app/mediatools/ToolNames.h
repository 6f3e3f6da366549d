#pragma once
// The media tools' file names and the program search that finds them. Standard library
// only: the Windows project in runner/win compiles this header and checks it under Wine.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace mediatools {

enum class Tool { Ffmpeg, Ffprobe };

// The name the tool is started by: ffmpeg.exe / ffprobe.exe on Windows.
constexpr std::string_view toolFileName(Tool tool) {
#ifdef _WIN32
    return tool == Tool::Ffmpeg ? "ffmpeg.exe" : "ffprobe.exe";
#else
    return tool == Tool::Ffmpeg ? "ffmpeg" : "ffprobe";
#endif
}

#ifdef _WIN32
using PathString = std::wstring;
constexpr wchar_t kPathListSeparator = L';';
#else
using PathString = std::string;
constexpr char kPathListSeparator = ':';
#endif

// The folders a bare program name is looked up in, in order: on Windows the program's own
// folder first, as the system does; then each absolute entry of PATH. Windows allows an
// entry in double quotes (a folder with a ';' in its name). Relative entries ("." or an
// empty one, which POSIX reads as the current folder) are skipped: a tool lying in
// whatever folder the program was started from is not one the user installed.
inline std::vector<std::filesystem::path> searchFolders(const PathString &pathVariable,
                                                        const std::filesystem::path &ownFolder = {}) {
    std::vector<std::filesystem::path> folders;
#ifdef _WIN32
    if (ownFolder.is_absolute())
        folders.push_back(ownFolder);
#else
    (void)ownFolder;
#endif
    PathString entry;
    bool quoted = false;
    auto take = [&] {
        const std::filesystem::path folder(entry);
        if (folder.is_absolute())
            folders.push_back(folder);
        entry.clear();
    };
    for (const auto c : pathVariable) {
#ifdef _WIN32
        if (c == L'"') {
            quoted = !quoted;
            continue;
        }
#endif
        if (c == kPathListSeparator && !quoted)
            take();
        else
            entry += c;
    }
    take();
    return folders;
}

// The first regular file named for the tool in those folders (executable, on POSIX); none
// when the tool is not installed where the system would look.
inline std::optional<std::filesystem::path> findTool(Tool tool, const PathString &pathVariable,
                                                     const std::filesystem::path &ownFolder = {}) {
    const std::filesystem::path name{std::string(toolFileName(tool))};
    for (const auto &folder : searchFolders(pathVariable, ownFolder)) {
        const auto candidate = folder / name;
        std::error_code error;
        const auto status = std::filesystem::status(candidate, error);
        if (error || !std::filesystem::is_regular_file(status))
            continue;
#ifndef _WIN32
        using std::filesystem::perms;
        if ((status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) ==
            perms::none)
            continue;
#endif
        return candidate;
    }
    return std::nullopt;
}

} // namespace mediatools
