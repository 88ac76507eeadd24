/*
 * Runs the camera-control thread. The constructor makes the module and applies the stored
 * settings, which opens the port. Callers push commands into a bounded deque and signal m_wake,
 * and Main pops them one at a time and sends the module code. A movement is held for half a
 * second, and the stop command sends the code that belongs to the last movement. m_moduleMutex
 * serialises module calls between the settings operations on the client's thread and Main.
 * ReleaseModule runs when Main leaves and again from the destructor, where the nulled pointer
 * makes it a no-op.
 */
#include "MyPTZControl.h"

#include <chrono>

namespace {

const char kThreadName[] = "CMCUMsgReceiveThread";

// Indexes of the settings page to the port's values.
const int kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                          19200, 38400, 56000, 57600, 115200, 128000, 256000};
// Indexed 0-4 by the stored parity index.
const char kParityLetters[] = {'n', 'o', 'e', 'm', 's'};

}  // namespace

CMyPTZControl::CMyPTZControl(const PTZModuleFactory& factory, PConfig* config,
                             const PString& cameraIniPath)
  : CEngineThread(kThreadName),
    m_pConfig(config),
    m_pModule(factory.create != nullptr ? factory.create() : nullptr),
    m_remoteControl(true)
{
  // The module is null when the factory has no create function or create returns null; every
  // module call below checks this.
  if (m_pModule != nullptr)
    m_pModule->SetConfigFile(cameraIniPath);
  std::list<PString> names;
  PTZSettings settings;
  ReadSettings(names, settings);
  // Applying right after reading writes the stored keys back and opens the port with them, so the
  // thread starts with the port open.
  ApplySettings(settings);
}

CMyPTZControl::~CMyPTZControl()
{
  ReleaseModule();
}

void CMyPTZControl::ReleaseModule()
{
  PWaitAndSignal lock(m_moduleMutex);
  if (m_pModule == nullptr)
    return;
  m_pModule->Close();
  m_pModule = nullptr;
}

int CMyPTZControl::CommandCode(int command)
{
  // Commands 0-10 index this table (command 4 gives 19); the stop command 11 and any other number
  // give -1.
  static const int kCodes[] = {0, 1, 2, 3, 19, 10, 11, 5, 6, 16, 15};
  return command >= 0 && command < static_cast<int>(sizeof kCodes / sizeof kCodes[0])
             ? kCodes[command]
             : -1;
}

int CMyPTZControl::StopCode(int lastCommand)
{
  if (lastCommand >= 0 && lastCommand <= 3)
    return 4;  // turning
  if (lastCommand == 5 || lastCommand == 6)
    return 12;  // focusing
  if (lastCommand == 7 || lastCommand == 8)
    return 7;  // zooming
  return -1;
}

PString CMyPTZControl::PortText(const PTZSettings& s)
{
  // An out-of-range index falls back to 9600. A fresh configuration stores index 0, which gives
  // 110.
  const int baud = s.baudRateIndex >= 0 && s.baudRateIndex < static_cast<int>(sizeof kBaudRates / sizeof kBaudRates[0])
                       ? kBaudRates[s.baudRateIndex]
                       : 9600;
  // Indexes 0-3 map to 5-8 data bits and anything else to 8. For stop bits only index 2 gives 2.
  const int dataBits = s.dataBitsIndex >= 0 && s.dataBitsIndex <= 3 ? 5 + s.dataBitsIndex : 8;
  const int stopBits = s.stopBitsIndex == 2 ? 2 : 1;
  const char parity = s.parityIndex >= 0 && s.parityIndex <= 4 ? kParityLetters[s.parityIndex] : 'n';
  // Example: port 0, baud 6, data 3, stop 0, parity 0 gives "COM1:9600,n,8,1".
  return PString("COM") + PString(s.portIndex + 1) + ":" + PString(baud) + "," +
         PString(parity) + "," + PString(dataBits) + "," + PString(stopBits);
}

bool CMyPTZControl::ReadSettings(std::list<PString>& protocolNames, PTZSettings& settings)
{
  protocolNames.clear();
  {
    // Only the protocol names need the module lock; the configuration is read after it is
    // released.
    PWaitAndSignal lock(m_moduleMutex);
    if (m_pModule == nullptr)
      return false;
    const int count = m_pModule->GetProtocolCount();
    for (int i = 0; i < count; ++i) {
      const char* name = m_pModule->GetProtocolName(i);
      // A null name becomes empty, so list positions stay equal to protocol indexes.
      protocolNames.push_back(PString(name != nullptr ? name : ""));
    }
  }
  // m_pConfig must be non-null here and in ApplySettings; neither checks it.
  PConfig& config = *m_pConfig;
  settings.protocolIndex = static_cast<int>(config.GetInteger("ptz_protocol_index", 0));
  settings.portIndex = static_cast<int>(config.GetInteger("ptz_com", 0));
  settings.baudRateIndex = static_cast<int>(config.GetInteger("ptz_baudrate", 0));
  settings.dataBitsIndex = static_cast<int>(config.GetInteger("ptz_data_bit", 0));
  settings.stopBitsIndex = static_cast<int>(config.GetInteger("ptz_stop_bit", 0));
  settings.parityIndex = static_cast<int>(config.GetInteger("ptz_check_bit", 0));
  settings.remoteControl = config.GetBoolean("ptz_enable_remote_control", true);
  return true;
}

bool CMyPTZControl::ApplySettings(const PTZSettings& s)
{
  PConfig& config = *m_pConfig;
  // The keys are written before the port is checked, so settings that fail to open are still
  // stored.
  config.SetInteger("ptz_protocol_index", s.protocolIndex);
  config.SetInteger("ptz_com", s.portIndex);
  config.SetInteger("ptz_baudrate", s.baudRateIndex);
  config.SetInteger("ptz_data_bit", s.dataBitsIndex);
  config.SetInteger("ptz_stop_bit", s.stopBitsIndex);
  config.SetInteger("ptz_check_bit", s.parityIndex);
  config.SetBoolean("ptz_enable_remote_control", s.remoteControl);
  // The atomic lets QueueCommand on another thread see the new remote-control choice without a
  // lock.
  m_remoteControl = s.remoteControl;

  // A port index that makes no port number (COM1 is the first) opens nothing.
  if (s.portIndex < 0 || s.portIndex > 255)
    return false;
  const PString text = PortText(s);
  PWaitAndSignal lock(m_moduleMutex);
  if (m_pModule == nullptr)
    return false;
  // Closing first lets the same port be reopened. Open takes the 1-based port number.
  m_pModule->Close();
  return m_pModule->Open(s.portIndex + 1, text) != 0;
}

void CMyPTZControl::QueueCommand(int command, bool fromRemote)
{
  if (fromRemote && !m_remoteControl)
    return;
  if (command < 0 || command > kStopCommand)
    return;
  {
    PWaitAndSignal lock(m_queueMutex);
    // A full queue drops the newest command, not the oldest.
    if (m_commands.size() >= kMaxQueuedCommands)
      return;
    m_commands.push_back(command);
  }
  m_wake.Signal();
}

size_t CMyPTZControl::GetQueuedCount()
{
  PWaitAndSignal lock(m_queueMutex);
  return m_commands.size();
}

bool CMyPTZControl::Hold(int milliseconds)
{
  // Slices, so that a leave does not wait for a whole movement.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (IsRunning()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                          until - std::chrono::steady_clock::now()).count();
    if (left <= 0)
      return true;
    // Rounded up: 1200 µs left gives 2 ms. Slices are capped at 50 ms.
    const long long ms = (left + 999) / 1000;  // never shorter than asked
    PThread::Sleep(PTimeInterval(ms < 50 ? ms : 50));
  }
  return false;
}

void CMyPTZControl::Send(int code)
{
  PWaitAndSignal lock(m_moduleMutex);
  if (m_pModule != nullptr)
    m_pModule->SendCommand(code);
}

void CMyPTZControl::Main()
{
  // With -1 a stop before any movement sends nothing, because StopCode(-1) is -1.
  int lastCommand = -1;
  while (IsRunning()) {
    int command = -1;
    bool taken = false;
    {
      PWaitAndSignal lock(m_queueMutex);
      if (!m_commands.empty()) {
        command = m_commands.front();
        m_commands.pop_front();
        taken = true;
      }
    }
    if (!taken) {
      // The 100 ms timeout makes the loop recheck IsRunning even when no command signals.
      m_wake.Wait(PTimeInterval(100));
      continue;
    }
    if (command == kStopCommand) {
      // lastCommand is kept after a stop, so a second stop sends the same stop code again.
      const int code = StopCode(lastCommand);
      if (code >= 0)
        Send(code);
      Hold(5);
      continue;
    }
    // The queue admits only 0-11 and 11 is handled above, so the code here is never -1.
    Send(CommandCode(command));
    lastCommand = command;
    // The extra 5 ms follows only when the half-second hold was not cut short by a stop.
    if (Hold(500))
      Hold(5);
  }
  // Leaving: the port is closed now, so that a new conference may open it.
  ReleaseModule();
}
