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
