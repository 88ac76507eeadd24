// CWaitingDlg: shown modally while a document is printed into page images.
// It tells the frame to start printing as soon as it is up, shows the
// progress the frame gives it, and closes only through its cancel button
// or the frame (Enter and Escape do nothing).
#pragma once

#include <afxdialogex.h>

class CWaitingDlg : public CDialogEx
{
public:
  explicit CWaitingDlg(CWnd* frame = nullptr);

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
  DECLARE_MESSAGE_MAP()
};
