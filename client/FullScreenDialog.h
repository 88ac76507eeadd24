// Shows a window (a video window, the whole video panel, the data tabs)
// over the whole screen and gives it back to its place afterwards. Escape,
// F2, F3 and F4, pressed alone, close it; they are taken from this thread's
// messages before any window sees them, not as system-wide hot keys, so no
// other program loses them and no content that keeps Escape for itself
// holds the view.
#pragma once

#include <afxwin.h>

#include "ProtocolCallback.h"
#include "resource.h"

class CFullScreenDialog : public CDialog
{
public:
  enum { IDD = IDD_FULL_SCREEN };

  // The event sink counts the open views by kind: a chairman's layout waits
  // for those it closes.
  CFullScreenDialog(CWnd* content, CWnd* pParent = nullptr,
                    CProtocolCallback::FullScreenKind kind = CProtocolCallback::FullScreenKind::Video);

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

  // Where the content goes back to when the view closes: the owner moved
  // its place while the content was full screen. False when the content is
  // back already (the view is closing but has not returned yet): the owner
  // places it itself then.
  bool MoveHome(const CRect& rect, bool visible);
  // The view of this thread that holds the window on the screen now, if
  // any: whoever places that window places it through the view's MoveHome.
  static CFullScreenDialog* Holding(HWND content);

  static bool ClosesFullScreen(UINT key) { return key == VK_ESCAPE || key == VK_F2 || key == VK_F3 || key == VK_F4; }
  // The closing keys close the view as bare keys only, as hot keys
  // registered without modifiers would: Ctrl+F4 or Shift+F3 mean something
  // else to whoever has the focus.
  static bool ModifierHeld();

protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  void Close();
  void RestoreContent();
  static LRESULT CALLBACK TakeClosingKeys(int code, WPARAM removal, LPARAM message);

  HWND m_content;
  HWND m_oldParent = nullptr;
  CRect m_oldRect;
  bool m_wasVisible = false;
  CProtocolCallback::FullScreenKind m_kind;
  CProtocolCallback* m_counted = nullptr;  // the sink told of this view's opening
};
