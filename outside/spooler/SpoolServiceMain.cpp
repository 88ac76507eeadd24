// KIVSpoolService.exe: the spool service of the spooler stand-in, started
// by it for every spooled job (see SpoolService.cpp). It binds the
// stand-in of its folder, as the programs that print there do.
#include <windows.h>

extern "C" int KivSpoolServe();

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
  return KivSpoolServe();
}
