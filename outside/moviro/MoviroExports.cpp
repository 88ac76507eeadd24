// The factory and destroy exports of moviro.dll.
#include "moviro.h"

#include <windows.h>

#include <string>

#include "FFPlayer.h"

namespace {

std::wstring Environment(const wchar_t* name)
{
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0)
    return std::wstring();
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, &value[0], size);
  value.resize(length < size ? length : 0);
  return value;
}

HINSTANCE ThisModule()
{
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

extern "C" CFFplay* KIV_CreateFFPlayer()
{
  // The switch that lets the programs' tests see a player that cannot be made.
  if (Environment(L"MOVIRO_FAIL_CREATE") == L"1")
    return nullptr;
  return CFFPlayer::Create(ThisModule(), Environment(L"MOVIRO_MEDIA"));
}

extern "C" void KIV_DestoryFFPlayer(CFFplay* player)
{
  delete player;
}
