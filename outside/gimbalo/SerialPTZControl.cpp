/*
 * Drives a camera over a Windows serial port. Open parses the engine's port text and configures
 * the port, SendCommand writes one encoded frame per code, and SetConfigFile loads camera.ini into
 * the settings those frames use. One mutex guards both the port handle and the camera settings, so
 * a reopen, a close or a settings change cannot happen in the middle of a write. Commands sent
 * while no port is open are dropped.
 */
#include "SerialPTZControl.h"

#include "KeptObjects.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace gimbalo {

namespace {

BYTE ParityOf(char letter)
{
  // The letters were already checked by ParsePortSettings; 'n' and anything else map to no parity.
  switch (letter) {
    case 'o': return ODDPARITY;
    case 'e': return EVENPARITY;
    case 'm': return MARKPARITY;
    case 's': return SPACEPARITY;
    default: return NOPARITY;
  }
}

}  // namespace

CSerialPTZControl::~CSerialPTZControl()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseLocked();
}

int CSerialPTZControl::Open(int port, const char* settings)
{
  PortSettings parsed;
  // When the text names another port, nothing is opened and a port already open stays open.
  if (!ParsePortSettings(settings, parsed) || parsed.port != port)
    return 0;

  std::lock_guard<std::mutex> lock(m_mutex);
  // The open port is closed first, so a failed reopen leaves the control with no port rather than
  // the old one.
  CloseLocked();
  char name[32];
  // The device-namespace path form opens ports above COM9 as well as the low ones; a share mode of
  // 0 asks for exclusive use.
  std::snprintf(name, sizeof name, "\\\\.\\COM%d", port);
  HANDLE handle = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return 0;

  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  COMMTIMEOUTS timeouts = {};
  timeouts.WriteTotalTimeoutConstant = 1000;  // a camera that stalls the line is given up
  if (!::GetCommState(handle, &dcb)) {
    ::CloseHandle(handle);
    return 0;
  }
  dcb.BaudRate = static_cast<DWORD>(parsed.baudRate);
  dcb.ByteSize = static_cast<BYTE>(parsed.dataBits);
  dcb.Parity = ParityOf(parsed.parity);
  // Parity checking is on only when a parity is chosen; flow control is off, and DTR and RTS are
  // raised.
  dcb.fParity = dcb.Parity != NOPARITY;
  dcb.StopBits = parsed.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!::SetCommState(handle, &dcb) || !::SetCommTimeouts(handle, &timeouts)) {
    ::CloseHandle(handle);
    return 0;
  }
  // The handle is kept only after both settings calls succeed; each earlier failure closes it.
  m_port = handle;
  return 1;
}

void CSerialPTZControl::Close()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseLocked();
}

void CSerialPTZControl::CloseLocked()
{
  // Callers hold m_mutex; a second close does nothing because the handle is reset to invalid.
  if (m_port != INVALID_HANDLE_VALUE) {
    ::CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
  }
}

int CSerialPTZControl::GetProtocolCount()
{
  return kProtocolCount;
}

const char* CSerialPTZControl::GetProtocolName(int index)
{
  return ProtocolName(index);
}

void CSerialPTZControl::SendCommand(int code)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Without an open port there is no camera to tell.
  if (m_port == INVALID_HANDLE_VALUE)
    return;
  const std::vector<uint8_t> frame = EncodeCommand(m_camera, code);
  if (frame.empty())
    return;
  // A failed or short write is not reported; the one-second write timeout set in Open bounds how
  // long the lock is held.
  DWORD written = 0;
  ::WriteFile(m_port, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
}

void CSerialPTZControl::SetConfigFile(const char* path)
{
  std::string text;
  if (path != nullptr) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Reads up to 4096 bytes at a time; the size is checked before each read, so the text can
      // end up to one buffer past 64 KiB.
      char buffer[4096];
      DWORD read = 0;
      // A settings file is small; more than 64 KiB is not one.
      while (text.size() < 65536 && ::ReadFile(file, buffer, sizeof buffer, &read, nullptr) &&
             read != 0)
        text.append(buffer, read);
      ::CloseHandle(file);
    }
  }
  // A null path or a file that cannot be opened gives empty text and so the defaults; the file is
  // read before the lock is taken, so SendCommand is not held up by the read.
  const CameraSettings camera = ReadCameraSettings(text.data(), text.size());
  std::lock_guard<std::mutex> lock(m_mutex);
  m_camera = camera;
}

}  // namespace gimbalo

// The camera control never gives a module back (the library has no such
// export): it closes the port when it ends, and the library keeps the module.
CPTZControl* KIV_CreatePTZControl()
{
  // Made on the first call; each call creates one more control with nothrow new and returns
  // whatever the keeper's Keep gives back.
  static CKeptObjects<gimbalo::CSerialPTZControl> modules(nullptr);
  return modules.Keep(std::unique_ptr<gimbalo::CSerialPTZControl>(new (std::nothrow) gimbalo::CSerialPTZControl));
}
