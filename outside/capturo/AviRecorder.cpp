/*
 * Records the screen and the voice engine's recording tap into a new AVI file. Start opens the
 * file with a video stream, an audio stream and a screen-copy DIB section, then starts a worker
 * thread in Run. On each wake, Run writes as many frames and samples as the elapsed time calls
 * for. Stop wakes the worker through the condition variable, joins it, then closes the file. The
 * voice engine is swapped under its own mutex and its tap is switched off for the old one and on
 * for the new. CreateNewRecoder hands out recorders held by a function-static keeper.
 */
#include "AviRecorder.h"

#include <chrono>
#include <memory>
#include <new>

#include "ConferenceVoiceEngine.h"
#include "KeptObjects.h"

namespace capturo {

namespace {

// The steady clock keeps wall-clock changes from shifting the frame and sample counts.
int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - since)
      .count();
}

DWORD RowBytes(int width)
{
  // 24-bit rows are padded to a multiple of 4 bytes, e.g. width 333 gives 999 + 3 = 1002, masked
  // to 1000.
  return static_cast<DWORD>((width * 3 + 3) & ~3);
}

}  // namespace

// AVIFileInit is paired with AVIFileExit, which the destructor calls last, after Stop has released
// the file.
CAviRecorder::CAviRecorder()
{
  ::AVIFileInit();
}

CAviRecorder::~CAviRecorder()
{
  // Stop runs first, so the worker has ended before the tap is switched off.
  Stop();
  SetVoiceEngine(nullptr, 0);
  ::AVIFileExit();
}

void CAviRecorder::SetVoiceEngine(IConferenceVoiceEngine* engine, int /*unused*/)
{
  std::lock_guard<std::mutex> lock(m_voiceMutex);
  // Passing the current engine again returns early, so its tap is not toggled.
  if (engine == m_voice)
    return;
  if (m_voice != nullptr)
    SonarelSetRecordingTap(m_voice, false);
  m_voice = engine;
  if (m_voice != nullptr)
    SonarelSetRecordingTap(m_voice, true);
}

bool CAviRecorder::Start(const char* path, int frameRate, int quality)
{
  std::lock_guard<std::mutex> lock(m_controlMutex);
  // Start is refused while a recording runs, or for a null or empty path.
  if (m_running || path == nullptr || path[0] == '\0')
    return false;
  // With -1 as the input length, the count includes the terminator; 0 means the conversion failed.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0)
    return false;
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
  // A recording never replaces a file.
  if (::GetFileAttributesW(wide.data()) != INVALID_FILE_ATTRIBUTES)
    return false;

  m_frameRate = RecordedFrameRate(frameRate);
  m_size = PictureSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), quality);
  // After a partial open, CloseFile releases whatever was made. The file is deleted only because
  // the existence check above proved this call created it.
  if (!OpenFile(wide.data(), m_size, m_frameRate)) {
    CloseFile();
    ::DeleteFileW(wide.data());
    return false;
  }
  {
    // A true left over from the last Stop would end the new worker after its first pass.
    std::lock_guard<std::mutex> wake(m_wakeMutex);
    m_stop = false;
  }
  m_failed = false;
  // The voice engine's tap restarts with the file.
  {
    std::lock_guard<std::mutex> voice(m_voiceMutex);
    if (m_voice != nullptr)
      SonarelSetRecordingTap(m_voice, true);
  }
  // The worker starts only after every field it reads has been set.
  m_worker = std::thread(&CAviRecorder::Run, this);
  m_running = true;
  return true;
}

bool CAviRecorder::IsRecording()
{
  std::lock_guard<std::mutex> lock(m_controlMutex);
  // A worker that hit a write error reports not recording before Stop has run; the keeper at the
  // bottom asks this.
  return m_running && !m_failed;
}

bool CAviRecorder::Stop()
{
  std::lock_guard<std::mutex> lock(m_controlMutex);
  if (!m_running)
    return false;
  {
    std::lock_guard<std::mutex> wake(m_wakeMutex);
    // m_stop is set under the wake mutex, so the worker's predicate wait cannot miss it. The join
    // comes before CloseFile because the worker writes to the streams.
    m_stop = true;
  }
  m_wake.notify_all();
  m_worker.join();
  CloseFile();
  m_running = false;
  return true;
}

bool CAviRecorder::OpenFile(const wchar_t* path, FrameSize size, int frameRate)
{
  if (::AVIFileOpenW(&m_file, path, OF_CREATE | OF_WRITE, nullptr) != AVIERR_OK) {
    m_file = nullptr;
    return false;
  }
  // The image size is the padded row times the height, e.g. 800x500 gives 2400 * 500 = 1,200,000
  // bytes.
  const DWORD imageBytes = RowBytes(size.width) * static_cast<DWORD>(size.height);

  AVISTREAMINFOW video = {};
  video.fccType = streamtypeVIDEO;
  video.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  video.dwScale = 1;
  // With dwScale 1, the stream's rate is frameRate samples a second, one frame per sample.
  video.dwRate = static_cast<DWORD>(frameRate);
  video.dwSuggestedBufferSize = imageBytes;
  SetRect(&video.rcFrame, 0, 0, size.width, size.height);
  BITMAPINFOHEADER format = {};
  format.biSize = sizeof format;
  format.biWidth = size.width;
  // A positive height makes the DIB bottom-up, which is the row order an uncompressed AVI frame
  // expects.
  format.biHeight = size.height;  // bottom-up
  format.biPlanes = 1;
  format.biBitCount = 24;
  format.biCompression = BI_RGB;
  format.biSizeImage = imageBytes;
  if (::AVIFileCreateStreamW(m_file, &m_video, &video) != AVIERR_OK) {
    m_video = nullptr;
    return false;
  }
  if (::AVIStreamSetFormat(m_video, 0, &format, sizeof format) != AVIERR_OK)
    return false;

  // The audio stream exists before any data is written.
  WAVEFORMATEX wave = {};
  wave.wFormatTag = WAVE_FORMAT_PCM;
  wave.nChannels = 1;
  wave.nSamplesPerSec = kAudioRate;
  wave.wBitsPerSample = 16;
  wave.nBlockAlign = 2;
  wave.nAvgBytesPerSec = kAudioRate * 2;
  AVISTREAMINFOW audio = {};
  audio.fccType = streamtypeAUDIO;
  // The rate is counted in bytes: 32000 bytes a second with 2-byte samples gives 16000 samples a
  // second, matching kAudioRate.
  audio.dwScale = wave.nBlockAlign;
  audio.dwRate = wave.nAvgBytesPerSec;
  audio.dwSampleSize = wave.nBlockAlign;
  audio.dwQuality = static_cast<DWORD>(-1);
  // The buffer hint is a quarter second, 8000 bytes.
  audio.dwSuggestedBufferSize = wave.nAvgBytesPerSec / 4;
  if (::AVIFileCreateStreamW(m_file, &m_audio, &audio) != AVIERR_OK) {
    m_audio = nullptr;
    return false;
  }
  if (::AVIStreamSetFormat(m_audio, 0, &wave, sizeof wave) != AVIERR_OK)
    return false;

  // The picture the screen is copied into.
  HDC screen = ::GetDC(nullptr);
  m_screenCopy = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = format;
  // m_pixels points into the DIB section itself, so each capture's pixels are written to the file
  // with no copy.
  m_bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &m_pixels, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (m_screenCopy == nullptr || m_bitmap == nullptr)
    return false;
  m_oldBitmap = ::SelectObject(m_screenCopy, m_bitmap);
  ::SetStretchBltMode(m_screenCopy, HALFTONE);
  // Both counters are reset, since the worker measures what is due against them for this file.
  m_framesWritten = 0;
  m_samplesWritten = 0;
  return true;
}

void CAviRecorder::CloseFile()
{
  // Every handle is checked, so a partly opened file can be closed. The old bitmap is selected
  // back before the DC is deleted, and the streams are released before the file.
  if (m_screenCopy != nullptr) {
    if (m_oldBitmap != nullptr)
      ::SelectObject(m_screenCopy, m_oldBitmap);
    ::DeleteDC(m_screenCopy);
  }
  if (m_bitmap != nullptr)
    ::DeleteObject(m_bitmap);
  m_screenCopy = nullptr;
  m_bitmap = nullptr;
  m_oldBitmap = nullptr;
  m_pixels = nullptr;
  if (m_video != nullptr)
    ::AVIStreamRelease(m_video);
  if (m_audio != nullptr)
    ::AVIStreamRelease(m_audio);
  if (m_file != nullptr)
    ::AVIFileRelease(m_file);  // writes the index: the file is complete
  m_video = nullptr;
  m_audio = nullptr;
  m_file = nullptr;
}

bool CAviRecorder::CaptureScreen()
{
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr)
    return false;
  // The whole screen is scaled into the DIB. GdiFlush then makes sure the drawing has finished
  // before m_pixels is read directly.
  const BOOL copied = ::StretchBlt(m_screenCopy, 0, 0, m_size.width, m_size.height, screen, 0, 0,
                                   ::GetSystemMetrics(SM_CXSCREEN),
                                   ::GetSystemMetrics(SM_CYSCREEN), SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  ::GdiFlush();
  return copied != FALSE;
}

bool CAviRecorder::WriteFrames(int64_t count)
{
  // A count of 0 or less means no frame is due yet.
  if (count <= 0)
    return true;
  // A late worker repeats the picture, so that the frames keep their times.
  if (!CaptureScreen())
    return false;
  const LONG bytes = static_cast<LONG>(RowBytes(m_size.width) * static_cast<DWORD>(m_size.height));
  for (int64_t i = 0; i < count; ++i) {
    // Each frame goes at the next index and is marked a key frame, since none is compressed.
    if (::AVIStreamWrite(m_video, static_cast<LONG>(m_framesWritten), 1, m_pixels, bytes,
                         AVIIF_KEYFRAME, nullptr, nullptr) != AVIERR_OK)
      return false;
    ++m_framesWritten;
  }
  return true;
}

bool CAviRecorder::WriteAudio(int64_t count)
{
  if (count <= 0)
    return true;
  // The buffer is filled with zeros first, so samples the engine does not supply stay silent.
  m_samples.assign(static_cast<size_t>(count), 0);
  {
    std::lock_guard<std::mutex> lock(m_voiceMutex);
    if (m_voice != nullptr)
      SonarelTakeRecordingMix(m_voice, reinterpret_cast<short*>(m_samples.data()),
                              static_cast<int>(count));
  }
  // What the voice engine did not have yet stays silence: the audio keeps
  // time with the pictures. Sound is only ever appended (-1): avifil32
  // counts an audio stream's length in its own units.
  if (::AVIStreamWrite(m_audio, -1, static_cast<LONG>(count),
                       m_samples.data(), static_cast<LONG>(count * 2), 0, nullptr,
                       nullptr) != AVIERR_OK)
    return false;
  m_samplesWritten += count;
  return true;
}

void CAviRecorder::Run()
{
  const auto start = std::chrono::steady_clock::now();
  // The interval uses integer division, e.g. 30 fps gives 33 ms between wakes.
  const auto interval = std::chrono::milliseconds(1000 / m_frameRate);
  bool stopping = false;
  while (!m_failed) {
    const int64_t elapsed = ElapsedMs(start);
    // What is due is measured against what was written, e.g. at 250 ms and 10 fps, FramesDue gives
    // 3; with 1 written, two copies of one picture follow.
    if (!WriteFrames(FramesDue(elapsed, m_frameRate) - m_framesWritten) ||
        !WriteAudio(SamplesDue(elapsed) - m_samplesWritten)) {
      m_failed = true;  // a full disk or a lost file: the recording ends here
      break;
    }
    // After the stop signal, one more pass writes everything due up to that moment, then the loop
    // ends.
    if (stopping)
      break;
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // The wait returns early on a stop, and its predicate result becomes stopping.
    stopping = m_wake.wait_for(lock, interval, [this] { return m_stop; });
  }
}

}  // namespace capturo

// The engine keeps its recorder as long as itself and never gives it back
// (the library has no such export): the library keeps its recorders.
CRecorder* CreateNewRecoder()
{
  // The keeper is given a predicate reporting whether each recorder is still recording.
  static CKeptObjects<capturo::CAviRecorder> recorders(
      [](capturo::CAviRecorder& recorder) { return recorder.IsRecording(); });
  return recorders.Keep(std::unique_ptr<capturo::CAviRecorder>(new (std::nothrow) capturo::CAviRecorder));
}
