/*
 * Reads the frames of one AVI video stream through a table of avifil32 entry points, loaded once
 * per process. Each source calls AVIFileInit when made and AVIFileExit when destroyed. Open sets
 * up a stream and a get-frame object; Frame decodes a frame by index; Close releases both and
 * resets the counters. Open and the destructor both call Close first.
 */
#include "AviSource.h"

#include "MovingPattern.h"

// The calls of avifil32 this source makes, from the library loaded at run
// time; the library stays loaded once found (as a bound one would).
struct CAviSource::Avifil32
{
  decltype(&::AVIFileInit) FileInit;
  decltype(&::AVIFileExit) FileExit;
  decltype(&::AVIStreamOpenFromFileW) StreamOpenFromFile;
  decltype(&::AVIStreamLength) StreamLength;
  decltype(&::AVIStreamInfoW) StreamInfo;
  decltype(&::AVIStreamGetFrameOpen) StreamGetFrameOpen;
  decltype(&::AVIStreamStart) StreamStart;
  decltype(&::AVIStreamGetFrame) StreamGetFrame;
  decltype(&::AVIStreamGetFrameClose) StreamGetFrameClose;
  decltype(&::AVIStreamRelease) StreamRelease;

  // Null when the library or one of its calls is missing.
  static const Avifil32* Get()
  {
    // A function-local static runs Load once, even when it fails. The library is never freed.
    static const Avifil32 loaded = Load();
    // FileInit is non-null only when Load found every entry point.
    return loaded.FileInit != nullptr ? &loaded : nullptr;
  }

private:
  template <typename Function>
  static bool Find(HMODULE library, const char* name, Function* function)
  {
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return *function != nullptr;
  }

  static Avifil32 Load()
  {
    Avifil32 calls = {};
    HMODULE library = ::LoadLibraryW(L"avifil32.dll");
    if (library == nullptr)
      return calls;
    const bool found =
        Find(library, "AVIFileInit", &calls.FileInit) && Find(library, "AVIFileExit", &calls.FileExit) &&
        Find(library, "AVIStreamOpenFromFileW", &calls.StreamOpenFromFile) &&
        Find(library, "AVIStreamLength", &calls.StreamLength) && Find(library, "AVIStreamInfoW", &calls.StreamInfo) &&
        Find(library, "AVIStreamGetFrameOpen", &calls.StreamGetFrameOpen) &&
        Find(library, "AVIStreamStart", &calls.StreamStart) && Find(library, "AVIStreamGetFrame", &calls.StreamGetFrame) &&
        Find(library, "AVIStreamGetFrameClose", &calls.StreamGetFrameClose) &&
        Find(library, "AVIStreamRelease", &calls.StreamRelease);
    // Finding only some of the calls counts as finding none.
    if (!found)
      calls = Avifil32{};
    return calls;
  }
};

// With no library, m_avi stays null and every Open returns false.
CAviSource::CAviSource()
  : m_avi(Avifil32::Get())
{
  if (m_avi != nullptr)
    m_avi->FileInit();
}

CAviSource::~CAviSource()
{
  Close();
  if (m_avi != nullptr)
    m_avi->FileExit();
}

bool CAviSource::Open(const wchar_t* path)
{
  Close();
  if (m_avi == nullptr)
    return false;
  // Type streamtypeVIDEO with index 0 asks for the first video stream; the OF_SHARE_DENY_WRITE
  // flag stops others writing the file while it is open.
  if (m_avi->StreamOpenFromFile(&m_stream, path, streamtypeVIDEO, 0, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
    // Reset in case the failed call wrote to it, so Close releases nothing.
    m_stream = nullptr;
    return false;
  }
  AVISTREAMINFOW info = {};
  const LONG length = m_avi->StreamLength(m_stream);
  if (m_avi->StreamInfo(m_stream, &info, sizeof(info)) != AVIERR_OK || length <= 0) {
    Close();
    return false;
  }
  // A null format asks for any DIB the stream's decoder produces.
  m_getFrame = m_avi->StreamGetFrameOpen(m_stream, nullptr);
  if (m_getFrame == nullptr) {
    Close();
    return false;
  }
  // A stream may start at a sample other than 0; Frame adds this offset to the caller's index.
  m_first = m_avi->StreamStart(m_stream);
  m_count = length;
  // Taken from the stream header's dwRate and dwScale.
  m_intervalMs = ::FrameIntervalMs(info.dwRate, info.dwScale);
  return true;
}

// Safe to call when nothing is open. m_avi is non-null whenever either handle is set, because Open
// returns before opening anything without it.
void CAviSource::Close()
{
  if (m_getFrame != nullptr) {
    m_avi->StreamGetFrameClose(m_getFrame);
    m_getFrame = nullptr;
  }
  if (m_stream != nullptr) {
    m_avi->StreamRelease(m_stream);
    m_stream = nullptr;
  }
  m_first = 0;
  m_count = 0;
  m_intervalMs = 40;
}

const BITMAPINFOHEADER* CAviSource::Frame(LONG index)
{
  // Indices outside 0 .. m_count − 1 return null, as does any call with nothing open.
  if (m_getFrame == nullptr || index < 0 || index >= m_count)
    return nullptr;
  return static_cast<const BITMAPINFOHEADER*>(m_avi->StreamGetFrame(m_getFrame, m_first + index));
}
