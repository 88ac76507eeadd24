// The two static functions of IConferenceVoiceEngine that sonarel.dll
// exports: the only way to make and free an engine, so that it is created
// and destroyed on this side of the library boundary.
#include <new>

#include "VoiceEngine.h"

IConferenceVoiceEngine* IConferenceVoiceEngine::CreateEngine()
{
  return new (std::nothrow) sonarel::CVoiceEngine;
}

void IConferenceVoiceEngine::DestroyEngine(IConferenceVoiceEngine* engine)
{
  delete static_cast<sonarel::CVoiceEngine*>(engine);
}

// The recording tap, for the recorder (capturo.dll), which is handed the
// engine as an IConferenceVoiceEngine made here.
void SonarelSetRecordingTap(IConferenceVoiceEngine* engine, bool on)
{
  if (engine != nullptr)
    static_cast<sonarel::CVoiceEngine*>(engine)->SetRecordingTap(on);
}

int SonarelTakeRecordingMix(IConferenceVoiceEngine* engine, short* samples, int capacity)
{
  if (engine == nullptr || samples == nullptr || capacity <= 0)
    return 0;
  return static_cast<int>(static_cast<sonarel::CVoiceEngine*>(engine)->TakeRecordingMix(
      reinterpret_cast<int16_t*>(samples), static_cast<std::size_t>(capacity)));
}
