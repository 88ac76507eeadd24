// CWaitingDlg: shown modally while a document is printed into page images.
// It tells the frame to start printing as soon as it is up, shows the
// progress the frame gives it, and closes only through its cancel button
// or the frame (Enter and Escape do nothing). The cancel comes with the
// printer's word, or after a while without any.
#pragma once

#include <afxdialogex.h>

class CWaitingDlg : public CDialogEx
{
public:
  explicit CWaitingDlg(CWnd* frame = nullptr);

  // How long the print may go without progress before the cancel is
  // offered all the same (a document program may stop at a question).
  static const UINT kStallMs = 30000;
  void SetStallTime(UINT ms) { m_stallMs = ms; }
  // Progress came: the stall time starts again.
  void NoteProgress();

  void EnableCancel(bool enable);
  void SetText(const wchar_t* text);
  // The progress text as shown.
  CString GetText() const;

protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnCancel() override;
  afx_msg void OnCancelButton();
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  UINT m_stallMs = kStallMs;
};
