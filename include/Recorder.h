// The conference recorder (the outside capturo.dll), bound through its import
// library: records the screen and the voice engine's sound into an AVI file.
// The engine makes one with CreateNewRecoder and keeps it as long as itself.
#pragma once

#if defined(_WIN32)
#  if defined(CAPTURO_EXPORTS)
#    define CAPTURO_API __declspec(dllexport)
#  else
#    define CAPTURO_API __declspec(dllimport)
#  endif
#else
#  define CAPTURO_API
#endif

class IConferenceVoiceEngine;

class CRecorder
{
public:
  virtual ~CRecorder() {}

  // The voice engine whose sound is recorded; null lets go of it (before it
  // is destroyed). `unused` is 0.
  virtual void SetVoiceEngine(IConferenceVoiceEngine* engine, int unused) = 0;
  // Starts recording into a new file; true when recording.
  virtual bool Start(const char* path, int frameRate, int quality) = 0;
  // True while the recording runs (it stops by itself on a write failure).
  virtual bool IsRecording() = 0;
  // Stops and completes the file; true when a recording was stopped.
  virtual bool Stop() = 0;
};

extern "C" {
CAPTURO_API CRecorder* CreateNewRecoder();
}
