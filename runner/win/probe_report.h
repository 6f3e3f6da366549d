#pragma once
// What host_probe reports and how: one "key=value" line each, in a file whose
// path platform_win_test hands over in the environment. Arguments travel as hex
// so that any bytes (and "") arrive exactly.

#include <windows.h>

#include <string>
#include <string_view>

namespace probe {

inline constexpr wchar_t kReportVariable[] = L"LORVANS_PROBE_REPORT";
// Lines the probe prints through the C runtime's streams, looked for in consoles and files.
inline constexpr char kStdoutMarker[] = "lorvans probe: standard output";
inline constexpr char kStderrMarker[] = "lorvans probe: standard error";

inline std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

inline std::string fromHex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(value(hex[i]) << 4 | value(hex[i + 1]));
    return out;
}

// Everything a console shows so far, as one string (other than ASCII as '?').
inline std::string consoleText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(console, &info))
        return {};
    const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwCursorPosition.Y + 1);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    if (!::ReadConsoleOutputCharacterW(console, text.data(), cells, COORD{0, 0}, &read))
        return {};
    std::string narrow;
    for (DWORD i = 0; i < read; ++i)
        narrow += text[i] < 0x80 ? char(text[i]) : '?';
    return narrow;
}

} // namespace probe
