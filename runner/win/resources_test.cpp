// The program's resources as Windows reads them: the version block, icon 101
// and the manifest.
#include "win_test.h"

#include <cstring>

namespace wintest {

// Reads the version block, icon group 101 and manifest out of the file at g_probe, and compares
// them with the build's own macros and fixed expectations. The version checks load the whole block
// into one buffer and query it by path, with versionString standing in "(missing)" for an absent
// string so the comparison fails. The icon and manifest checks map the file as resources and copy
// out what resourceText finds. g_probe must hold the path first, and iconAndManifest also needs a
// report from a finished probe run.
std::wstring versionString(const std::vector<BYTE> &block, const wchar_t *name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return L"(missing)";
    std::wstring out(static_cast<const wchar_t *>(value), length);
    while (!out.empty() && out.back() == L'\0')
        out.pop_back();
    return out;
}

std::wstring widen(const char *ascii) {
    return std::wstring(ascii, ascii + strlen(ascii));
}

void versionBlockReadsBack() {
    DWORD ignored = 0;
    // Zero means the file has no version block or can't be read. Otherwise it is the byte count
    // the buffer below must have.
    const DWORD size = ::GetFileVersionInfoSizeW(g_probe.c_str(), &ignored);
    if (!check(size > 0, "version block: present"))
        return;
    std::vector<BYTE> block(size);
    if (!check(::GetFileVersionInfoW(g_probe.c_str(), 0, size, block.data()), "version block: read"))
        return;

    // VerQueryValueW copies nothing: fixed, and translation further down, point into block, so
    // block has to outlive them.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (check(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed &&
                  fixed->dwSignature == 0xFEEF04BD,
              "version block: fixed part")) {
        const unsigned numbers[4] = {LORVANS_VERSION_NUMBERS};
        const DWORD ms = MAKELONG(numbers[1], numbers[0]);
        const DWORD ls = MAKELONG(numbers[3], numbers[2]);
        auto dotted = [](DWORD high, DWORD low) {
            return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                   std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
        };
        const std::string expected = dotted(ms, ls);
        check(fixed->dwFileVersionMS == ms && fixed->dwFileVersionLS == ls, "version block: file version",
              "got " + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + ", expected " + expected);
        check(fixed->dwProductVersionMS == ms && fixed->dwProductVersionLS == ls,
              "version block: product version",
              "got " + dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + ", expected " +
                  expected);
        check(fixed->dwFileType == VFT_APP, "version block: an application");
    }

    struct Translation {
        WORD language, codePage;
    } *translation = nullptr;
    // The pair has to agree with the "040904e4" in versionString's path: 0x0409 is the language
    // and 0x04e4 is 1252. Only the first pair in the block is looked at.
    check(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void **>(&translation), &length) &&
              translation && length >= sizeof(Translation) && translation->language == 0x0409 &&
              translation->codePage == 1252,
          "version block: translation en-US, 1252");

    const std::wstring name = widen(LORVANS_PRODUCT_NAME);
    const std::wstring version = widen(LORVANS_VERSION_TEXT);
    struct Text {
        const wchar_t *key;
        std::wstring expected;
    };
    for (const Text &t : {Text{L"FileVersion", version}, Text{L"ProductVersion", version},
                          Text{L"ProductName", name}, Text{L"FileDescription", name},
                          Text{L"InternalName", name}, Text{L"OriginalFilename", name + L".exe"}}) {
        const std::wstring got = versionString(block, t.key);
        check(got == t.expected, "version block: " + narrow(t.key),
              "got \"" + narrow(got) + "\", expected \"" + narrow(t.expected) + "\"");
    }
    // Only presence is checked, so the maker's wording can change freely. An absent string and an
    // empty one both fail.
    for (const wchar_t *key : {L"CompanyName", L"LegalCopyright"}) {
        const std::wstring got = versionString(block, key);
        check(got != L"(missing)" && !got.empty(), "version block: " + narrow(key) + " names the maker");
    }
}

// The bytes are copied into the string, so the result stays valid after the module is freed. A
// failure at any step gives an empty string, which callers treat as not found.
std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const HRSRC found = ::FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void *data = loaded ? ::LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char *>(data), ::SizeofResource(module, found))
                : std::string();
}

#pragma pack(push, 2)
// Two-byte packing keeps this at the 14 bytes an entry takes in the file. With default alignment
// it would be padded to 16, and every entry after the first would be read from the wrong place.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// A 6-byte header followed by count entries; the array of one only marks where they start.
struct IconGroup {
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

void iconAndManifest(const Report &probeReport) {
    // Mapped as data, the program's code doesn't run, yet the resource functions accept the
    // handle. It has to stay open until the last lookup below.
    const HMODULE module =
        ::LoadLibraryExW(g_probe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!check(module != nullptr, "resources: the program's file opens as resources"))
        return;

    const std::string group = resourceText(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    const auto *icons = reinterpret_cast<const IconGroup *>(group.data());
    // Six bytes is the header alone. Until this holds, type and count must not be read, so both
    // uses below test it first.
    const bool haveGroup = group.size() >= 6;
    check(haveGroup && icons->type == 1 && icons->count == 8, "icon 101: a group of eight sizes",
          haveGroup ? std::to_string(icons->count) + " sizes" : "no icon group 101");
    // The count comes from the file, so the data must be long enough before the entries are
    // walked: eight sizes need 6 + 8 * 14 = 118 bytes.
    if (haveGroup && group.size() >= 6 + icons->count * sizeof(IconGroupEntry)) {
        bool allThere = true;
        // Each entry names its image by id, and that image is a separate RT_ICON resource. One
        // missing image turns the single check below into a failure.
        for (int i = 0; i < icons->count; ++i)
            allThere = allThere && ::FindResourceW(module, MAKEINTRESOURCEW(icons->entries[i].id), RT_ICON);
        check(allThere, "icon 101: every size is in the file");
    }
    // Loaded without LR_SHARED, so the icon belongs to this function and is destroyed below.
    const HANDLE icon = ::LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0);
    check(icon != nullptr, "icon 101: loads as a 32-pixel icon");
    if (icon)
        ::DestroyIcon(static_cast<HICON>(icon));

    const std::string manifest = resourceText(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    // Plain substring searches on the manifest's bytes, so quotes, case and spacing must match
    // exactly. A missing manifest is an empty string and fails all four.
    for (const char *needle : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        check(manifest.find(needle) != std::string::npos, std::string("manifest: ") + needle);
    ::FreeLibrary(module);

    // The system read it too: the program runs per-monitor aware, v2.
    if (underWine())
        note("Wine runs every program per-monitor aware and has no v2: the manifest's effect (" +
             first(probeReport, "dpi_awareness") + ") shows on Windows only");
    else
        check(first(probeReport, "dpi_awareness") == "per-monitor-v2",
              "manifest: the program runs per-monitor v2", first(probeReport, "dpi_awareness"));
}

} // namespace wintest
