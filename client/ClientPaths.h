// Text and folder utilities of the client.
#pragma once

#include <string>

#include <ptlib.h>

namespace clientpaths {

// UTF-8 to wide text (invalid bytes become U+FFFD).
std::wstring Utf8ToWide(const char* text);
inline std::wstring Utf8ToWide(const PString& text) { return Utf8ToWide(text.GetPointer()); }
std::string WideToUtf8(const std::wstring& text);
// The thread's ANSI code page, both ways.
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const std::wstring& text);

// Settings texts: the values of "conference.ini" and the folders and files
// the engine keeps for the client (recording and download folders, the
// prompt sound) are stored in the thread's ANSI code page. Every reader and
// writer of one goes through these two.
inline std::wstring SettingToWide(const PString& text) { return AnsiToWide(text.GetPointer()); }
inline PString WideToSetting(const std::wstring& text) { return PString(WideToAnsi(text).c_str()); }

// The running program's folder, with a trailing backslash.
std::wstring ProgramFolder();
// The user's roaming application-data folder followed by "\kiv".
std::wstring AppDataFolder();

// True when the path (one trailing "\" or "/" removed) exists and is a
// folder, whatever its other attributes (read-only, compressed, not indexed,
// a link to a folder).
bool IsFolder(const std::wstring& path);

// The strict folder test: true only when the path (one trailing "\" or "/"
// removed) exists and its attributes are exactly the folder attribute, so
// never a link nor a folder someone marked read-only or hidden. The scratch
// folder is deleted at exit only when it passes it.
bool IsPlainFolder(const std::wstring& path);

// Deletes the folder with everything in it; true when the folder itself was
// removed. Links (junctions, symbolic links), the folder itself or inside
// it, are removed as links; what they point to is never entered.
bool DeleteFolder(const std::wstring& folder);

// Creates a folder and its missing parents.
bool MakeFolder(const std::wstring& folder);

bool FileExists(const std::wstring& path);

}  // namespace clientpaths
