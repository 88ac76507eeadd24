// Test helper placed as "conference.exe" in a test's program folder: it
// appends its command line (UTF-8, one line per start) to "cmdline.txt"
// beside itself, and stays running while a file "hold" lies there (at most
// 60 s), so that tests can see a running client.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1);

  const wchar_t* line = GetCommandLineW();
  int length = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
  if (length > 1)
    WideCharToMultiByte(CP_UTF8, 0, line, -1, &text[0], length, nullptr, nullptr);
  text += "\n";

  HANDLE file = CreateFileW((folder + L"cmdline.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

  const std::wstring hold = folder + L"hold";
  for (int i = 0; i < 600 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  return 0;
}
