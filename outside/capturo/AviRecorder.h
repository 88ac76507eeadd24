// The recorder behind CRecorder: a worker writes the screen, scaled to the
// quality's size, as uncompressed frames at the asked frame rate, and the
// voice engine's recording tap (what this terminal hears and says) as 16 kHz
// PCM, into a new AVI file through avifil32. The audio stream is made before
// anything is written and only appended to; when the voice engine is let go
// of (or there is none), silence keeps the two streams together.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "RecordingPlan.h"
#include "Recorder.h"

namespace capturo {

class CAviRecorder final : public CRecorder
{
public:
  CAviRecorder();
  ~CAviRecorder() override;
  CAviRecorder(const CAviRecorder&) = delete;
  CAviRecorder& operator=(const CAviRecorder&) = delete;

  void SetVoiceEngine(IConferenceVoiceEngine* engine, int unused) override;
  bool Start(const char* path, int frameRate, int quality) override;
  bool IsRecording() override;
  bool Stop() override;

private:
  bool OpenFile(const wchar_t* path, FrameSize size, int frameRate);
  void CloseFile();
  void Run();
  bool CaptureScreen();
  bool WriteFrames(int64_t count);
  bool WriteAudio(int64_t count);

  std::mutex m_controlMutex;  // Start and Stop, one at a time
  std::thread m_worker;
  bool m_running = false;

  std::mutex m_wakeMutex;     // guards m_stop
  std::condition_variable m_wake;
  bool m_stop = false;
  std::atomic<bool> m_failed{false};

  std::mutex m_voiceMutex;    // guards m_voice
  IConferenceVoiceEngine* m_voice = nullptr;

  // The worker's own while it runs.
  PAVIFILE m_file = nullptr;
  PAVISTREAM m_video = nullptr;
  PAVISTREAM m_audio = nullptr;
  FrameSize m_size = {0, 0};
  int m_frameRate = 1;
  int64_t m_framesWritten = 0;
  int64_t m_samplesWritten = 0;
  HDC m_screenCopy = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  void* m_pixels = nullptr;
  std::vector<int16_t> m_samples;
};

}  // namespace capturo
