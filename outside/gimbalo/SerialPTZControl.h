// The camera control behind CPTZControl: a serial port opened with the
// engine's settings text, one frame written per command in the protocol that
// "camera.ini" names. The port's opening, closing and writing are serialised,
// so that the settings page may reopen the port while commands are sent.
#pragma once

#include <windows.h>

#include <mutex>

#include "CameraProtocol.h"
#include "PTZControl.h"

namespace gimbalo {

class CSerialPTZControl final : public CPTZControl
{
public:
  CSerialPTZControl() = default;
  ~CSerialPTZControl() override;
  CSerialPTZControl(const CSerialPTZControl&) = delete;
  CSerialPTZControl& operator=(const CSerialPTZControl&) = delete;

  int Open(int port, const char* settings) override;
  void Close() override;
  int GetProtocolCount() override;
  const char* GetProtocolName(int index) override;
  void SendCommand(int code) override;
  void SetConfigFile(const char* path) override;

private:
  void CloseLocked();

  std::mutex m_mutex;  // guards everything below
  HANDLE m_port = INVALID_HANDLE_VALUE;
  CameraSettings m_camera;
};

}  // namespace gimbalo
