// The camera-control thread (CMyPTZControl): made when the engine joins a
// conference, stopped when it leaves. Built only where the camera module
// (gimbalo.dll) is part of the build; without it there is no camera control
// and its operations answer failure.
#include "DeviceState.h"
#include "KIVProtocolImpl.h"
#include "MyPTZControl.h"

#if defined(KIV_HAVE_GIMBALO)
namespace {
const PTZModuleFactory kCameraModule = {KIV_CreatePTZControl};
}  // namespace
#endif

// Caller's thread, session mutex held; a thread that exists already stays.
void CKIVProtocolImpl::CreateCameraControl()
{
#if defined(KIV_HAVE_GIMBALO)
  PWaitAndSignal lock(m_pDeviceState->cameraMutex);
  if (m_pPTZControl != nullptr || m_pConfig == nullptr)
    return;
  // The module's own settings file lies beside the program.
  const PString cameraIni = PProcess::GetFile().GetDirectory() + "camera.ini";
  m_pPTZControl = new CMyPTZControl(kCameraModule, m_pConfig, cameraIni);
  m_pPTZControl->Resume();
#endif
}

// Caller's thread (or the processor's after a lost conference server),
// session mutex held. The thread closes the port as it ends.
void CKIVProtocolImpl::DestroyCameraControl()
{
  PWaitAndSignal lock(m_pDeviceState->cameraMutex);
  CMyPTZControl* thread = m_pPTZControl;
  m_pPTZControl = nullptr;
  StopEngineThread(thread);
}

// Caller's thread (the client's own commands) or the processor's (the
// chairman's, whose sender the handler has checked).
void CKIVProtocolImpl::QueueCameraCommand(int command, bool fromRemote)
{
  PWaitAndSignal lock(m_pDeviceState->cameraMutex);
  if (m_pPTZControl != nullptr)
    m_pPTZControl->QueueCommand(command, fromRemote);
}

int CKIVProtocolImpl::GetPTZSettings(std::list<PString>& protocolNames, int* protocolIndex,
                                     int* portIndex, int* baudRateIndex, int* dataBitsIndex,
                                     int* stopBitsIndex, int* parityIndex, bool* remoteControl)
{
  PWaitAndSignal lock(m_pDeviceState->cameraMutex);
  PTZSettings settings;
  if (m_pPTZControl == nullptr || !m_pPTZControl->ReadSettings(protocolNames, settings))
    return e_kiv_refused;
  if (protocolIndex != nullptr)
    *protocolIndex = settings.protocolIndex;
  if (portIndex != nullptr)
    *portIndex = settings.portIndex;
  if (baudRateIndex != nullptr)
    *baudRateIndex = settings.baudRateIndex;
  if (dataBitsIndex != nullptr)
    *dataBitsIndex = settings.dataBitsIndex;
  if (stopBitsIndex != nullptr)
    *stopBitsIndex = settings.stopBitsIndex;
  if (parityIndex != nullptr)
    *parityIndex = settings.parityIndex;
  if (remoteControl != nullptr)
    *remoteControl = settings.remoteControl;
  return e_kiv_ok;
}

int CKIVProtocolImpl::SetPTZSettings(int protocolIndex, int portIndex, int baudRateIndex,
                                     int dataBitsIndex, int stopBitsIndex, int parityIndex,
                                     bool remoteControl)
{
  PWaitAndSignal lock(m_pDeviceState->cameraMutex);
  if (m_pPTZControl == nullptr)
    return e_kiv_refused;
  PTZSettings settings;
  settings.protocolIndex = protocolIndex;
  settings.portIndex = portIndex;
  settings.baudRateIndex = baudRateIndex;
  settings.dataBitsIndex = dataBitsIndex;
  settings.stopBitsIndex = stopBitsIndex;
  settings.parityIndex = parityIndex;
  settings.remoteControl = remoteControl;
  return m_pPTZControl->ApplySettings(settings) ? e_kiv_ok : e_kiv_refused;
}
