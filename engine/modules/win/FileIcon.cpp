// The shell's small-icon index of a file, sent with a shared file so that
// the receivers can show the same icon.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

int32_t SystemSmallIconIndex(const char* path)
{
  SHFILEINFOA info = {};
  if (path == nullptr ||
      SHGetFileInfoA(path, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON) == 0)
    return 0;
  return static_cast<int32_t>(info.iIcon);
}
