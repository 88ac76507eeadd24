/*
 * Maps join results to fixed UTF-8 notices and builds the default folders and sound file of the
 * client's settings by appending fixed names to a given folder. It also decides whether a
 * configured folder lies strictly inside the application-data folder, by splitting both paths into
 * lower-cased components and comparing them one by one. The functions share no state. UserFolder
 * keeps only the low 16 bits of a member id.
 */
#include "ClientRules.h"

#include <cwctype>
#include <vector>

namespace clientrules {

// Only 0 gives an empty text. Any result without its own case, negative ones included, gets the
// default notice.
const char* JoinResultText(int result)
{
  switch (result) {
  case 0: return "";
  case 11: return "\xE7\x99\xBB\xE5\xBD\x95MCU\xE8\xB6\x85\xE6\x97\xB6";  // 登录MCU超时
  case 12: return "MCU\xE6\x8B\x92\xE7\xBB\x9D\xE7\x99\xBB\xE5\xBD\x95";  // MCU拒绝登录
  case 13:  // 客户端软件版本过低，MCU拒绝登录
    return "\xE5\xAE\xA2\xE6\x88\xB7\xE7\xAB\xAF\xE8\xBD\xAF\xE4\xBB\xB6\xE7\x89\x88\xE6\x9C\xAC"
           "\xE8\xBF\x87\xE4\xBD\x8E\xEF\xBC\x8CMCU\xE6\x8B\x92\xE7\xBB\x9D\xE7\x99\xBB\xE5\xBD\x95";
  case 14: return "\xE4\xBC\x9A\xE8\xAE\xAE\xE5\xAF\x86\xE7\xA0\x81\xE4\xB8\x8D\xE6\xAD\xA3\xE7\xA1\xAE";  // 会议密码不正确
  case 15: return "\xE4\xBC\x9A\xE8\xAE\xAE\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8";  // 会议不存在
  case 16:  // 会议人数已满，请您稍后再试
    return "\xE4\xBC\x9A\xE8\xAE\xAE\xE4\xBA\xBA\xE6\x95\xB0\xE5\xB7\xB2\xE6\xBB\xA1\xEF\xBC\x8C"
           "\xE8\xAF\xB7\xE6\x82\xA8\xE7\xA8\x8D\xE5\x90\x8E\xE5\x86\x8D\xE8\xAF\x95";
  case 55:  // 会议已经被主席锁定!
    return "\xE4\xBC\x9A\xE8\xAE\xAE\xE5\xB7\xB2\xE7\xBB\x8F\xE8\xA2\xAB\xE4\xB8\xBB\xE5\xB8\xAD"
           "\xE9\x94\x81\xE5\xAE\x9A!";
  default: return "\xE7\x99\xBB\xE5\xBD\x95MCU\xE5\xA4\xB1\xE8\xB4\xA5!";  // 登录MCU失败!
  }
}

// Nothing is inserted between the two parts, so programFolder must already end with a separator:
// "C:\app\" gives "C:\app\recorder".
std::wstring DefaultRecordingFolder(const std::wstring& programFolder)
{
  return programFolder + L"recorder";
}

std::wstring DefaultDownloadFolder(const std::wstring& programFolder)
{
  return programFolder + L"download";
}

// Unlike the program-folder defaults, this one inserts a backslash, so appDataKivFolder is
// expected without a trailing one.
std::wstring DefaultVirtualPrintFolder(const std::wstring& appDataKivFolder)
{
  return appDataKivFolder + L"\\vprint";
}

std::wstring DefaultPromptSound(const std::wstring& programFolder)
{
  return programFolder + L"sound\\msg.wav";
}

namespace {

// Lower-case components; false when a component is "." or "..".
bool Components(const std::wstring& path, std::vector<std::wstring>& parts)
{
  std::wstring part;
  // Ends the current component. Empty components from doubled, leading or trailing separators are
  // dropped, so "a\\b\" gives {"a","b"}. A "." or ".." makes the whole split fail.
  auto flush = [&]() {
    if (part.empty())
      return true;
    if (part == L"." || part == L"..")
      return false;
    parts.push_back(part);
    part.clear();
    return true;
  };
  for (wchar_t c : path) {
    if (c == L'\\' || c == L'/') {
      if (!flush())
        return false;
    } else {
      // Case is folded one character at a time with towlower, so the comparison depends on the
      // current C locale.
      part += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
  }
  return flush();
}

}  // namespace

bool IsDeletableScratchFolder(const std::wstring& appDataKivFolder, const std::wstring& folder)
{
  std::vector<std::wstring> base;
  std::vector<std::wstring> path;
  // An empty base, such as an empty string or a bare root, never qualifies, so no folder is ever
  // treated as inside it.
  if (!Components(appDataKivFolder, base) || !Components(folder, path) || base.empty())
    return false;
  // A UNC or device prefix must match as well: "\\server" is not "server".
  auto prefix = [](const std::wstring& p) {
    size_t n = 0;
    while (n < p.size() && (p[n] == L'\\' || p[n] == L'/'))
      ++n;
    return n;
  };
  // Components drops leading separators, so without this check "\\server\kiv\x" would match the
  // base "server\kiv".
  if (prefix(appDataKivFolder) != prefix(folder))
    return false;
  if (path.size() <= base.size())
    return false;
  for (size_t i = 0; i < base.size(); ++i)
    if (base[i] != path[i])
      return false;
  return true;
}

std::wstring UserFolder(const std::wstring& virtualPrintFolder, int memberId)
{
  // memberId packs the conference id above bit 16, so the mask keeps only the user id: 0x00030007
  // gives "<folder>\7".
  return virtualPrintFolder + L"\\" + std::to_wstring(memberId & 0xFFFF);
}

}  // namespace clientrules
