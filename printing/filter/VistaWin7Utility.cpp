/*
 * Looks up user32's message filter call at run time and adds each given message to the calling
 * process's filter.
 */
#include "VistaWin7Utility.h"

#include <windows.h>

int VistaWin7Utility::AllowMessages(const unsigned int* messages, unsigned int count)
{
  if (!messages)
    return 0;
  // Systems before Vista have no filter and no such call.
  using ChangeFilter = BOOL(WINAPI*)(UINT, DWORD);
  const auto change = reinterpret_cast<ChangeFilter>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilter")));
  int result = 1;
  // Without the call the loop does not run, and 1 comes back.
  for (unsigned int i = 0; i < count && change; ++i)
  {
    result = change(messages[i], MSGFLT_ADD);
    if (!result)
      break;
  }
  return result;
}

VistaWin7Utility& VistaWin7Utility::operator=(const VistaWin7Utility&)
{
  return *this;
}
