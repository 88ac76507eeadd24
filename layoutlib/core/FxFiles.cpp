/*
 * Reads and writes whole files and lists folder entries for callers that hold paths as UTF-16
 * text. On Windows paths go straight to the wide-character calls; elsewhere ToPath turns them into
 * UTF-8 with '/' separators, and FromPathName turns native UTF-8 names back into UTF-16 units. A
 * listing error ends a listing quietly with the names gathered so far, and both listings order
 * names by code-unit value, so results do not depend on the order the file system yields entries.
 */
#include "FxFiles.h"

#include "FxDebug.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const std::wstring& path)
{
#ifdef _WIN32
    return fs::path(path);
#else
    std::string utf8 = FxToUtf8(path);
    // Every backslash becomes '/', including any that is part of a native name.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return fs::u8path(utf8);
#endif
}

std::wstring FromPathName(const fs::path& name)
{
#ifdef _WIN32
    return name.wstring();
#else
    // Native names are UTF-8; the core's text is UTF-16 units.
    std::string s = name.u8string();
    std::u16string u;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        unsigned long cp = b;
        // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four; a sequence cut off by the end of the name falls back to one byte
        // taken as its own value.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (len > 1 && i + len <= s.size()) {
            // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
            // 0x07 for four. Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = b & (0x7F >> len);
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        } else {
            len = 1;
        }
        i += len;
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D then 0xDE00, the
        // form FxToUtf8 reverses.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            u += static_cast<char16_t>(0xD800 + (cp >> 10));
            u += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            u += static_cast<char16_t>(cp);
        }
    }
    return std::wstring(u.begin(), u.end());
#endif
}

// Binary mode, so bytes pass unchanged with no newline translation on Windows.
FILE* Open(const std::wstring& path, bool write)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(ToPath(path).c_str(), write ? "wb" : "rb");
#endif
}

// Only ASCII A to Z are folded; an empty ext matches every name.
bool EndsWithNoCase(const std::wstring& name, const std::wstring& ext)
{
    if (name.size() < ext.size())
        return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        wchar_t a = name[name.size() - ext.size() + i], b = ext[i];
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

// Reads in 16 KiB chunks and checks the limit before each append, so bytes never exceeds limit: a
// file of exactly limit bytes is accepted, one byte more gives TooLarge. On every failure bytes is
// left empty.
FxReadResult FxReadFile(const std::wstring& path, std::string& bytes, size_t limit)
{
    bytes.clear();
    FILE* f = Open(path, false);
    if (!f)
        return FxReadResult::CannotOpen;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + got > limit) {
            std::fclose(f);
            bytes.clear();
            return FxReadResult::TooLarge;
        }
        bytes.append(chunk, got);
    }
    // A folder opens natively but cannot be read: it is no file.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes.clear();
        return FxReadResult::CannotOpen;
    }
    return FxReadResult::Ok;
}

bool FxWriteFile(const std::wstring& path, const std::string& bytes)
{
    FILE* f = Open(path, true);
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even when the write fell short, and a failing close also reports false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool FxFileExists(const std::wstring& path)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return fs::is_regular_file(ToPath(path), ec);
}

std::vector<std::wstring> FxListFolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty list; a failed increment stops
    // the loop.
    for (fs::directory_iterator it(ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        std::wstring name = FromPathName(it->path().filename());
        if (!name.empty() && name[0] != L'.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring FxFirstFileWithExtension(const std::wstring& folder, const std::wstring& extension)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    for (fs::directory_iterator it(ToPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::wstring name = FromPathName(it->path().filename());
        if (EndsWithNoCase(name, extension))
            names.push_back(name);
    }
    if (names.empty())
        return std::wstring();
    // Smallest name by wchar_t value, so uppercase names come before lowercase ones.
    return *std::min_element(names.begin(), names.end());
}
