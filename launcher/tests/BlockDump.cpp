// Test helper: a second process that reads a shared block as the client
// does (open the mapping by name, take its mutex) and writes its first
// bytes as hexadecimal text to a file.
//   ridure_blockdump BLOCK MUTEX BYTES OUTFILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
  if (argc != 5)
    return 2;
  const size_t bytes = static_cast<size_t>(std::wcstoul(argv[3], nullptr, 10));
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, argv[1]);
  if (mapping == nullptr)
    return 3;
  const unsigned char* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, argv[2]);
  if (view == nullptr || mutex == nullptr || bytes > 0x20000)
    return 4;
  WaitForSingleObject(mutex, INFINITE);
  FILE* out = _wfopen(argv[4], L"wb");
  if (out == nullptr)
    return 5;
  for (size_t i = 0; i < bytes; ++i)
    std::fprintf(out, "%02x", view[i]);
  std::fclose(out);
  ReleaseMutex(mutex);
  return 0;
}
