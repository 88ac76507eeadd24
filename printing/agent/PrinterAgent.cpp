// KIVPrinterAgent: the printer's driver side starts it once per progress
// event with "window index wParam lParam" (no program name in front), and
// it posts the matching registered message to the whiteboard's window.
// A line of another length (or for every window) posts nothing and ends
// with 1; an index that names no message posts nothing and ends normally.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AgentCommand.h"

int wmain()
{
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::u16string> words;
  for (int i = 0; argv && i < count; ++i)
    words.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  if (argv)
    LocalFree(argv);
  if (words.size() != AgentCommand::kWords)
  {
    OutputDebugStringA("Error : Receive a error command!");
    return 1;
  }
  wchar_t line[4 * 256 + 64];
  std::wstring texts[4];
  for (int i = 0; i < 4; ++i)
    texts[i] = std::wstring(words[i].begin(), words[i].end()).substr(0, 256);
  _snwprintf(line, sizeof(line) / sizeof(line[0]) - 1, L"Handle = %ls, MsgId = %ls, wParam = %ls, lParam = %ls\n",
             texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str());
  line[sizeof(line) / sizeof(line[0]) - 1] = 0;
  OutputDebugStringW(line);

  AgentCommand command;
  if (!AgentCommand::Parse(words, &command))
  {
    OutputDebugStringA("Error : Receive a error command!");
    return 1;
  }
  const char16_t* name = AgentCommand::MessageName(command.index);
  if (!name)
  {
    OutputDebugStringA("Error : Receive a unknow message!");
    return 0;
  }
  const UINT message = RegisterWindowMessageW(reinterpret_cast<const wchar_t*>(name));
  HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(command.window));
  PostMessageW(window, message, static_cast<WPARAM>(command.wParam), static_cast<LPARAM>(command.lParam));
  return 0;
}
