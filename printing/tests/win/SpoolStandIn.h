// Printing through the tests' own spooler: printing_spool_client (see
// SpoolClient.cpp) run from the spooler stand-in's folder, with the DLL
// override that binds that spooler set for the programs that print there
// (the client, the print handler, the Office stand-ins), and its output
// as lines. Every run gets a spooler of its own (named by this process).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProcess.h"

namespace printtest {

inline void SetClassValue(const std::wstring& key, const std::wstring& value)
{
  RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The stand-in spooler for `program` (a file name) alone.
inline void BindSpoolerStandIn(const wchar_t* program)
{
  const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
  const wchar_t order[] = L"native,builtin";
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"winspool.drv", REG_SZ, order, sizeof(order));
}

inline std::wstring Variable(const wchar_t* name)
{
  wchar_t value[4096] = {};
  GetEnvironmentVariableW(name, value, 4096);
  return value;
}

// Sets an environment variable for the scope (a child inherits it).
class CScopedVariable
{
public:
  CScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
  {
    wchar_t old[4096] = {};
    m_had = GetEnvironmentVariableW(name, old, 4096) != 0;
    m_old = old;
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~CScopedVariable() { SetEnvironmentVariableW(m_name, m_had ? m_old.c_str() : nullptr); }
  CScopedVariable(const CScopedVariable&) = delete;
  CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
  const wchar_t* m_name;
  std::wstring m_old;
  bool m_had = false;
};

// The client's output lines; `switches` go to the spooler.
inline std::vector<std::string> SpoolClientLines(const std::wstring& arguments, const wchar_t* switches)
{
  CScopedVariable path(L"PATH", ProgramFolder() + L";" + Variable(L"PATH"));
  CScopedVariable mode(L"KIV_SPOOL_STANDIN", switches);
  CScopedVariable run(L"KIV_SPOOL_STANDIN_RUN", std::to_wstring(GetCurrentProcessId()));
  const Run result = RunProgram(L"spoolstandin\\printing_spool_client.exe", L"printing_spool_client.exe " + arguments);
  EXPECT_TRUE(Started(result));
  EXPECT_EQ(0u, result.exitCode);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = result.errors.find('\n', start)) != std::string::npos; start = end + 1)
  {
    std::string line = result.errors.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The JPEG files in `folder` (with its "\").
inline std::vector<std::wstring> PageFiles(const std::wstring& folder)
{
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*.jpg").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE)
  {
    do
      files.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return files;
}

inline void RemoveFolder(const std::wstring& folder)
{
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE)
  {
    do
      DeleteFileW((folder + found.cFileName).c_str());
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace printtest
