/*
 * CDeskFrame turns a desktop picture into a body and back: the magic, a big-endian member id,
 * width and height, then each 16-bit pixel high byte first. CAppShareCore keeps the latest frame,
 * the viewed member and its name, and a log of every call, all under one mutex. A parsed incoming
 * body switches the viewed member; the stream swaps then run through the callback outside the
 * lock. Decoded pictures from OnSharedFrame are sampled down and packed as 5-6-5 pixels.
 * ShareFrame keeps a local frame and sends it as a body through the callback.
 */
#include "AppShareCore.h"

#include <cstring>

namespace {

const char kMagic[4] = { 'D', 'S', 'K', '1' };

std::string Flag(bool value) { return value ? "true" : "false"; }

} // namespace

bool CDeskFrame::Parse(const void* body, int length, CDeskFrame& frame)
{
  if (body == nullptr || length < static_cast<int>(HeaderSize))
    return false;
  const unsigned char* b = static_cast<const unsigned char*>(body);
  if (memcmp(b, kMagic, 4) != 0)
    return false;
  CDeskFrame parsed;
  parsed.memberId = static_cast<uint32_t>(b[4]) << 24 | static_cast<uint32_t>(b[5]) << 16 |
                    static_cast<uint32_t>(b[6]) << 8 | b[7];
  parsed.width = static_cast<uint16_t>(b[8] << 8 | b[9]);
  parsed.height = static_cast<uint16_t>(b[10] << 8 | b[11]);
  if (parsed.width == 0 || parsed.width > MaxWidth || parsed.height == 0 ||
      parsed.height > MaxHeight)
    return false;
  const size_t count = static_cast<size_t>(parsed.width) * parsed.height;
  // The length must match exactly, e.g. a 2x3 frame needs the header plus 12 bytes; any extra or
  // missing bytes reject it.
  if (static_cast<size_t>(length) != HeaderSize + count * 2)
    return false;
  parsed.pixels.resize(count);
  for (size_t i = 0; i < count; ++i)
    parsed.pixels[i] = static_cast<uint16_t>(b[HeaderSize + 2 * i] << 8 | b[HeaderSize + 2 * i + 1]);
  // The caller's frame is replaced only after the whole body has been checked.
  frame = std::move(parsed);
  return true;
}

std::string CDeskFrame::Build() const
{
  // The layout mirrors Parse, with the most significant byte first; ShareFrame checks the pixel
  // count before Build runs.
  std::string out(kMagic, 4);
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((memberId >> shift) & 0xFF);
  for (uint16_t v : { width, height }) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
  }
  for (uint16_t p : pixels) {
    out += static_cast<char>(p >> 8);
    out += static_cast<char>(p & 0xFF);
  }
  return out;
}

// A viewed id of -1 means no member is viewed.
CAppShareCore::CAppShareCore()
  : m_localId(0),
    m_viewedId(-1),
    m_callback(nullptr),
    m_hasFrame(false)
{
}

void CAppShareCore::SetLocalId(int memberId)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_localId = memberId;
  m_log.push_back("SetLocalId(" + std::to_string(memberId) + ")");
}

void CAppShareCore::SetOperateRight(bool granted)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("SetOperateRight(" + Flag(granted) + ")");
}

void CAppShareCore::ReceiveAction(const void* body, int length)
{
  CDeskFrame frame;
  const bool parsed = CDeskFrame::Parse(body, length, frame);
  int before = -1;
  int viewed = -1;
  CAppShareCallback* callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every body is logged, even one that is not a frame.
    m_log.push_back("ReceiveAction(" + std::to_string(length) + " bytes)" +
                    (parsed ? ": frame " + std::to_string(frame.width) + "x" +
                                  std::to_string(frame.height) + " of " + std::to_string(frame.memberId)
                            : ": not a frame"));
    if (!parsed)
      return;
    before = m_viewedId;
    viewed = static_cast<int>(frame.memberId);
    // The sender of the frame becomes the viewed member, and its frame replaces the kept one.
    m_viewedId = viewed;
    m_frame = std::move(frame);
    m_hasFrame = true;
    // The callback is copied under the lock, so ViewMember can run without it.
    callback = m_callback;
  }
  // Frames from the member already viewed do not reopen its stream.
  if (viewed != before && callback != nullptr)
    ViewMember(*callback, before, viewed);
}

// Another member's desktop is viewed now: the engine lets go of the last
// one's second stream, opens this one's (its decoded pictures come through
// OnSharedFrame) and names the member. Not under the mutex: the engine
// asks GetViewedMemberId from its own threads.
void CAppShareCore::ViewMember(CAppShareCallback& callback, int before, int viewed)
{
  if (before != -1)
    callback.CloseSharedStream(before);
  const int opened = callback.OpenSharedStream(viewed);
  char name[260] = {};
  callback.GetMemberName(name, viewed);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (before != -1)
    m_log.push_back("CloseSharedStream(" + std::to_string(before) + ")");
  m_log.push_back("OpenSharedStream(" + std::to_string(viewed) + ") = " + std::to_string(opened));
  // The name is stored only if the member is still viewed, since another call may have changed
  // m_viewedId while the callbacks ran unlocked.
  if (m_viewedId == viewed)
    m_viewedName = name;
}

std::string CAppShareCore::GetViewedName() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_viewedName;
}

void CAppShareCore::OnSharedFrame(const void* picture, int width, int height)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("OnSharedFrame(" + std::to_string(width) + "x" + std::to_string(height) + ")");
  if (picture == nullptr || width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return;
  // Shown scaled down to the frame size this module keeps.
  const int w = width < CDeskFrame::MaxWidth ? width : CDeskFrame::MaxWidth;
  const int h = height < CDeskFrame::MaxHeight ? height : CDeskFrame::MaxHeight;
  const unsigned char* src = static_cast<const unsigned char*>(picture);
  CDeskFrame frame;
  // With no member viewed, -1 is stored as 0xFFFFFFFF.
  frame.memberId = static_cast<uint32_t>(m_viewedId);
  frame.width = static_cast<uint16_t>(w);
  frame.height = static_cast<uint16_t>(h);
  frame.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Sampling is nearest-neighbour over 4-byte source pixels. p[2], p[1] and p[0] are packed
      // 5-6-5, e.g. (p[0], p[1], p[2]) = (255, 128, 0) gives 0 << 11 | 32 << 5 | 31 = 1055.
      const unsigned char* p = src + (static_cast<size_t>(y * height / h) * width + x * width / w) * 4;
      frame.pixels[static_cast<size_t>(y) * w + x] =
          static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3));
    }
  m_frame = std::move(frame);
  m_hasFrame = true;
}

void CAppShareCore::OnMemberLeft(int memberId)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("OnMemberLeft(" + std::to_string(memberId) + ")");
  // Only the viewed member's departure clears the view and the frame; other departures are only
  // logged.
  if (memberId == m_viewedId) {
    m_viewedId = -1;
    m_viewedName.clear();
    m_hasFrame = false;
  }
}

int CAppShareCore::GetViewedMemberId()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_viewedId;
}

void CAppShareCore::SetAuditControlRight(bool enable)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("SetAuditControlRight(" + Flag(enable) + ")");
}

void CAppShareCore::SetPromptSound(const char* waveFile)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back(std::string("SetPromptSound(") + (waveFile != nullptr ? waveFile : "") + ")");
}

void CAppShareCore::SetShowExtraInfo(bool show)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("SetShowExtraInfo(" + Flag(show) + ")");
}

void CAppShareCore::SetCallback(CAppShareCallback* callback)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callback = callback;
  m_log.push_back(callback != nullptr ? "SetCallback(engine)" : "SetCallback(none)");
}

bool CAppShareCore::ShareFrame(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels)
{
  CDeskFrame frame;
  CAppShareCallback* callback;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The pixel count must equal width times height, so the body Build makes passes Parse.
    if (width == 0 || width > CDeskFrame::MaxWidth || height == 0 ||
        height > CDeskFrame::MaxHeight || pixels.size() != static_cast<size_t>(width) * height)
      return false;
    frame.memberId = static_cast<uint32_t>(m_localId);
    frame.width = width;
    frame.height = height;
    frame.pixels = pixels;
    // The frame is kept before it is sent, so GetFrame shows it even if sending fails.
    m_frame = frame;
    m_hasFrame = true;
    m_log.push_back("share frame " + std::to_string(width) + "x" + std::to_string(height));
    callback = m_callback;
  }
  const std::string body = frame.Build();
  // The result is false with no callback or when SendAction fails.
  return callback != nullptr && callback->SendAction(body.data(), static_cast<int>(body.size()), 0);
}

bool CAppShareCore::GetFrame(CDeskFrame& frame) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_hasFrame)
    return false;
  // The caller gets a copy, taken under the lock.
  frame = m_frame;
  return true;
}

std::vector<std::string> CAppShareCore::GetLog() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}
