// The player program's main dialog: never shown itself. It creates the
// playback object, shows the object's window and ends once that window is no
// longer visible (checked every 2000 ms). When the object cannot be created it
// ends at once with IDABORT.
#pragma once

#include <afxwin.h>

#include "FFplay.h"
#include "resource.h"

class CReeloDlg : public CDialog
{
public:
  enum { IDD = IDD_REELO_DIALOG };
  explicit CReeloDlg(CWnd* pParent = nullptr);

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

  HICON m_hIcon;
  // Lives until the process ends; the player window may still be drawing
  // while the dialog goes, so the object is never destroyed here.
  CFFplay* m_pPlayer;
};
