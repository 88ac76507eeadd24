// The camera-control thread: owns the camera module (gimbalo.dll), keeps the
// serial-port settings in the engine's configuration and turns camera
// commands into module commands one at a time. A direction or zoom command
// keeps the camera moving for at least half a second; the stop command (11)
// then sends the stop code that belongs to the last movement.
//
// Commands come from the client's thread (its own camera) and from the
// message processor (the chairman's, when remote control is on); the queue
// is bounded and takes only the known commands 0-11. The settings
// operations are called on the client's thread while commands run: module
// calls are serialised by the module mutex. When the thread ends (the
// conference is left) it closes the port, so that the next conference can
// open it again, and lets go of the module, which the library keeps (it
// offers no way to give one back).
#pragma once

#include <atomic>
#include <deque>
#include <list>

#include <ptlib.h>

#include "KIVProtocolImpl.h"
#include "PTZControl.h"

// How the module is made (the library's export, or a test's).
struct PTZModuleFactory
{
  CPTZControl* (*create)();
};

struct PTZSettings
{
  int protocolIndex = 0;
  int portIndex = 0;
  int baudRateIndex = 0;
  int dataBitsIndex = 0;
  int stopBitsIndex = 0;
  int parityIndex = 0;
  bool remoteControl = true;
};

class CMyPTZControl : public CEngineThread
{
public:
  static constexpr int kStopCommand = 11;
  static constexpr size_t kMaxQueuedCommands = 64;

  // Makes the module, hands it "camera.ini" (cameraIniPath), reads the
  // settings and applies them at once (opening the port). Created suspended.
  CMyPTZControl(const PTZModuleFactory& factory, PConfig* config, const PString& cameraIniPath);
  ~CMyPTZControl() override;

  void Main() override;

  // False when the module is gone (or could not be made).
  bool ReadSettings(std::list<PString>& protocolNames, PTZSettings& settings);
  // Writes the seven keys, reopens the port; true when it opened.
  bool ApplySettings(const PTZSettings& settings);
  // Drops a remote command while remote control is off, an unknown command
  // and a command beyond the queue's bound.
  void QueueCommand(int command, bool fromRemote);
  // Commands waiting (diagnostics).
  size_t GetQueuedCount();

  // The module's code of a command (0-10), -1 for the stop command and any
  // other number; the stop code after a last command, -1 when none belongs.
  static int CommandCode(int command);
  static int StopCode(int lastCommand);
  // "COM1:9600,n,8,1" of the stored indexes.
  static PString PortText(const PTZSettings& settings);

private:
  // Waits up to `milliseconds` or until the thread is stopped; false when
  // it was stopped.
  bool Hold(int milliseconds);
  void ReleaseModule();
  void Send(int code);

  PConfig* m_pConfig;  // not owned

  PMutex m_moduleMutex;   // guards m_pModule
  CPTZControl* m_pModule;

  PMutex m_queueMutex;    // guards m_commands
  std::deque<int> m_commands;
  PSyncPoint m_wake;      // a command came
  std::atomic<bool> m_remoteControl;
};
