/*
 * Converts text between wide strings and either UTF-8 or the thread's ANSI code page, and provides
 * file-system helpers. The helpers give the program folder and the app-data folder, test for
 * folders and files, and delete or create folders recursively. All four conversions share ToWide
 * and FromWide. Both folder tests share FolderAttributes. DeleteFolder removes links themselves
 * instead of entering them.
 */
#include "ClientPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace clientpaths {

namespace {

std::wstring ToWide(UINT codePage, const char* text)
{
  // Null or empty input returns an empty string without calling the API.
  if (text == nullptr || *text == '\0')
    return std::wstring();
  // With length -1, the first call returns the size including the terminator and the second call
  // fills the buffer; a size of 0 means failure and gives an empty string.
  const int n = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 0)
    return std::wstring();
  // One extra zeroed element keeps the buffer terminated even if the second call writes less.
  std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1, L'\0');
  ::MultiByteToWideChar(codePage, 0, text, -1, buffer.data(), n);
  return std::wstring(buffer.data());
}

std::string FromWide(UINT codePage, const std::wstring& text)
{
  if (text.empty())
    return std::string();
  const int n = ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return std::string();
  std::vector<char> buffer(static_cast<size_t>(n) + 1, '\0');
  ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), n, nullptr, nullptr);
  return std::string(buffer.data());
}

}  // namespace

std::wstring Utf8ToWide(const char* text) { return ToWide(CP_UTF8, text); }
std::string WideToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }
// CP_THREAD_ACP is the calling thread's ANSI code page, not the system's.
std::wstring AnsiToWide(const char* text) { return ToWide(CP_THREAD_ACP, text); }
std::string WideToAnsi(const std::wstring& text) { return FromWide(CP_THREAD_ACP, text); }

std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // The module path includes the executable's name; the result keeps the trailing separator, so
  // "C:\\App\\kiv.exe" gives "C:\\App\\".
  std::wstring folder(path);
  const size_t slash = folder.find_last_of(L"\\/");
  // A path without any separator gives an empty folder.
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

std::wstring AppDataFolder()
{
  wchar_t path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE);
  // The folder is not created here; if the lookup fails the buffer stays empty and the result is
  // just "\\kiv".
  return std::wstring(path) + L"\\kiv";
}

namespace {

// The path's attributes, one trailing separator removed.
DWORD FolderAttributes(const std::wstring& path)
{
  std::wstring p = path;
  if (!p.empty() && (p.back() == L'\\' || p.back() == L'/'))
    p.pop_back();
  // "C:\\Data\\" is tested as "C:\\Data"; a path that is empty after trimming counts as missing.
  return p.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(p.c_str());
}

}  // namespace

bool IsFolder(const std::wstring& path)
{
  // Read-only, compressed or not indexed is still a folder: a profile's
  // Videos and Documents folders are read-only as Windows makes them.
  const DWORD attributes = FolderAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPlainFolder(const std::wstring& path)
{
  // Compares for equality, so any extra attribute bit (read-only, hidden, compressed) makes this
  // false where IsFolder would be true.
  return FolderAttributes(path) == FILE_ATTRIBUTE_DIRECTORY;
}

bool DeleteFolder(const std::wstring& folder)
{
  const DWORD own = ::GetFileAttributesW(folder.c_str());
  // A folder that is itself a link goes as a link: entering it would empty
  // whatever it points to.
  if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT))
    return ::RemoveDirectoryW(folder.c_str()) != FALSE;
  // Read-only is cleared so that the final RemoveDirectoryW can succeed.
  if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(folder.c_str(), own & ~FILE_ATTRIBUTE_READONLY);
  WIN32_FIND_DATAW found;
  const std::wstring pattern = folder + L"\\*.*";
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring path = folder + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      // Read-only is cleared on each entry before it is deleted.
      if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The link itself goes; what it points to stays untouched.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
          ::RemoveDirectoryW(path.c_str());
        else
          ::DeleteFileW(path.c_str());
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Results for individual entries are ignored; only the final RemoveDirectoryW decides the
        // result, so any entry left behind makes the whole call false.
        DeleteFolder(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  return ::RemoveDirectoryW(folder.c_str()) != FALSE;
}

bool MakeFolder(const std::wstring& folder)
{
  if (IsFolder(folder))
    return true;
  const size_t slash = folder.find_last_of(L"\\/");
  // Parents are made first; the slash > 2 test stops at a drive root, so "C:\\a\\b" first makes
  // "C:\\a", and "C:\\a" makes no parent.
  if (slash != std::wstring::npos && slash > 2)
    MakeFolder(folder.substr(0, slash));
  // CreateDirectoryW fails when the folder already exists, for example when it appeared meanwhile,
  // so a folder present afterwards still counts as success.
  return ::CreateDirectoryW(folder.c_str(), nullptr) != FALSE || IsFolder(folder);
}

bool FileExists(const std::wstring& path)
{
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A folder is not a file, so this returns false for folders.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace clientpaths
