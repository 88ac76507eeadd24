// The desktop-sharing stand-in's window-free part: the frame shown (the
// own shared desktop or the one another member shares), the member it
// comes from, and the log of every call the module receives.
//
// A shared frame travels as the raw body of e_msg_app_sharing_action:
//   offset 0  4 bytes          "DSK1"
//   offset 4  u32 big-endian   the sharing member's id
//   offset 8  u16 big-endian   width, 1 to 200
//   offset 10 u16 big-endian   height, 1 to 160
//   offset 12 width x height   pixels, rows from the top, each a u16
//             x 2 bytes        big-endian RGB 5-6-5
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "AppShare.h"
#include "AppShareCallback.h"

struct CDeskFrame
{
  static constexpr uint16_t MaxWidth = 200;
  static constexpr uint16_t MaxHeight = 160;
  static constexpr size_t HeaderSize = 12;

  uint32_t memberId = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint16_t> pixels;  // RGB 5-6-5, rows from the top

  // False unless the body is exactly one frame within the limits.
  static bool Parse(const void* body, int length, CDeskFrame& frame);
  std::string Build() const;
};

class CAppShareCore
{
public:
  CAppShareCore();

  // --- What the engine calls (any thread) ---------------------------------
  void SetLocalId(int memberId);
  void SetOperateRight(bool granted);
  void ReceiveAction(const void* body, int length);
  // A decoded picture of the viewed member's second stream: 32-bit pixels
  // (blue, green, red, unused), rows from the top.
  void OnSharedFrame(const void* picture, int width, int height);
  void OnMemberLeft(int memberId);
  int GetViewedMemberId();
  void SetAuditControlRight(bool enable);
  void SetPromptSound(const char* waveFile);
  void SetShowExtraInfo(bool show);
  void SetCallback(CAppShareCallback* callback);

  // --- What the user does (window thread) -----------------------------------
  // Shares a captured frame (RGB 5-6-5) with the other members and shows
  // it; false when the frame is out of bounds or the record was refused.
  bool ShareFrame(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels);

  // --- What the window shows -------------------------------------------------
  bool GetFrame(CDeskFrame& frame) const;  // false when none yet
  // The viewed member's name as the engine gives it (UTF-8), empty when
  // it gave none.
  std::string GetViewedName() const;
  std::vector<std::string> GetLog() const;

private:
  void ViewMember(CAppShareCallback& callback, int before, int viewed);

  mutable std::mutex m_mutex;  // guards everything below
  int m_localId;
  int m_viewedId;
  std::string m_viewedName;
  CAppShareCallback* m_callback;
  bool m_hasFrame;
  CDeskFrame m_frame;
  std::vector<std::string> m_log;
};
