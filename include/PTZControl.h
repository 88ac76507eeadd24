// The pan-tilt-zoom camera control (the outside gimbalo.dll), bound through
// its import library. The engine makes one with KIV_CreatePTZControl and,
// when the camera control ends, closes its port, so that the next conference
// can open the port again; the library offers no way to give a module back.
#pragma once

#if defined(_WIN32)
#  if defined(GIMBALO_EXPORTS)
#    define GIMBALO_API __declspec(dllexport)
#  else
#    define GIMBALO_API __declspec(dllimport)
#  endif
#else
#  define GIMBALO_API
#endif

class CPTZControl
{
public:
  virtual ~CPTZControl() {}

  // Opens serial port number `port` (1 for COM1) with the settings of
  // `settings` ("COM1:9600,n,8,1"); nonzero when it opened.
  virtual int Open(int port, const char* settings) = 0;
  // Closes the port; harmless when none is open.
  virtual void Close() = 0;
  // The camera protocols offered, for the settings page.
  virtual int GetProtocolCount() = 0;
  // The index-th protocol's name; the empty text for any other index. The
  // text stays valid as long as the module.
  virtual const char* GetProtocolName(int index) = 0;
  // Sends one camera command code on the open port.
  virtual void SendCommand(int code) = 0;
  // The module's own settings file ("camera.ini").
  virtual void SetConfigFile(const char* path) = 0;
};

extern "C" {
GIMBALO_API CPTZControl* KIV_CreatePTZControl();
}
