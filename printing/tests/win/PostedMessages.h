// The registered messages the printer agent posts to a window, as a test's
// own window receives them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace printtest {

struct Received
{
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

inline std::ostream& operator<<(std::ostream& out, const Received& r)
{
  return out << "{" << r.message << ", " << r.wParam << ", " << r.lParam << "}";
}

// The registered messages (0xC000 and above) that reached `window` up to a
// marker posted now: whoever posted them has ended, so whatever it posted
// is queued before the marker.
inline std::vector<Received> DrainPostedMessages(HWND window)
{
  const UINT marker = RegisterWindowMessageW(L"kiv print test marker");
  std::vector<Received> got;
  PostMessageW(window, marker, 0, 0);
  const DWORD deadline = GetTickCount() + 30000;
  MSG msg;
  while (GetTickCount() < deadline)
  {
    if (!PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
    {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
      continue;
    }
    if (msg.message == marker)
      return got;
    if (msg.message >= 0xC000)
      got.push_back({msg.message, msg.wParam, msg.lParam});
  }
  ADD_FAILURE() << "the marker never came";
  return got;
}

}  // namespace printtest
