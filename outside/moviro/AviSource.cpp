#include "AviSource.h"

#include "MovingPattern.h"

CAviSource::CAviSource()
{
  ::AVIFileInit();
}

CAviSource::~CAviSource()
{
  Close();
  ::AVIFileExit();
}

bool CAviSource::Open(const wchar_t* path)
{
  Close();
  if (::AVIStreamOpenFromFileW(&m_stream, path, streamtypeVIDEO, 0, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
    m_stream = nullptr;
    return false;
  }
  AVISTREAMINFOW info = {};
  const LONG length = ::AVIStreamLength(m_stream);
  if (::AVIStreamInfoW(m_stream, &info, sizeof(info)) != AVIERR_OK || length <= 0) {
    Close();
    return false;
  }
  // A null format asks for any DIB the stream's decoder produces.
  m_getFrame = ::AVIStreamGetFrameOpen(m_stream, nullptr);
  if (m_getFrame == nullptr) {
    Close();
    return false;
  }
  m_first = ::AVIStreamStart(m_stream);
  m_count = length;
  m_intervalMs = ::FrameIntervalMs(info.dwRate, info.dwScale);
  return true;
}

void CAviSource::Close()
{
  if (m_getFrame != nullptr) {
    ::AVIStreamGetFrameClose(m_getFrame);
    m_getFrame = nullptr;
  }
  if (m_stream != nullptr) {
    ::AVIStreamRelease(m_stream);
    m_stream = nullptr;
  }
  m_first = 0;
  m_count = 0;
  m_intervalMs = 40;
}

const BITMAPINFOHEADER* CAviSource::Frame(LONG index)
{
  if (m_getFrame == nullptr || index < 0 || index >= m_count)
    return nullptr;
  return static_cast<const BITMAPINFOHEADER*>(::AVIStreamGetFrame(m_getFrame, m_first + index));
}
