// A program that crashes on purpose under the client's crash handler:
//   client_crashchild BLOCKNAME fault|abort|throw
// The handler writes its dump beside the program and sends its restart
// request to the window named in the shared block BLOCKNAME.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "MiniDumper.h"

static CMiniDumper theDumper(true);

int wmain(int argc, wchar_t** argv)
{
  if (argc < 3)
    return 2;
  CMiniDumper::SetSharedBlockName(argv[1]);
  CMiniDumper::SetConferenceId(5);
  if (wcscmp(argv[2], L"abort") == 0)
    std::abort();
  if (wcscmp(argv[2], L"throw") == 0)
    throw std::runtime_error("uncaught");
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
