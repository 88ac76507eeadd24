// The chat window: the lines of all members, the server's rolling notices and
// the client's own system lines; the recipient ("所有人" or one member), the
// font and the emoticons of the line being typed; sending through the engine.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <memory>

#include "ChatLine.h"
#include "FaceDialog.h"
#include "RecordInbox.h"
#include "RichEditCtrlEx.h"
#include "TelescopicBar.h"

class CKIVProtocol;

// Posts a system line to the chat window from any thread; nothing when there
// is no chat window.
void PostChatSystemText(const CString& text);

class CChatDlg : public CDialog
{
public:
  enum { IDD = 181 };

  CChatDlg(CKIVProtocol* engine, CWnd* pParent = nullptr);
  ~CChatDlg() override;

  // The process's chat window, or null (any thread may read the handle).
  static HWND ChatWindowHandle();

  void SendChatLine();
  void ChooseChatFont();
  void ShowFacePicker();
  void ShowChatLine(int senderId, const CString& text, CHARFORMATW& format, bool fromPeer = false);
  void ShowSystemLine(const CString& text);

  CRichEditCtrlEx& Display() { return m_display; }
  // The collapsing bar at the top; whoever lays out the chat pane sets its
  // onToggle (the main frame).
  CTelescopicBar* Bar() const { return m_bar.get(); }
  CRichEditCtrlEx& Input() { return m_input; }
  CComboBox& Recipients() { return m_recipients; }
  CFaceDialog* FacePicker() { return m_facePicker.get(); }

protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSendClicked();
  afx_msg LRESULT OnMemberJoined(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemberLeft(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChatMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSystemText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  static void OnFaceChosen(void* user, int face);
  CString NameOf(int senderId) const;
  void AppendLine(const CString& name, bool system, CHARFORMATW& format, const CString& text, bool fromPeer);

  CKIVProtocol* m_engine;
  CRecordInbox m_inbox;  // the items of the member, chat and system-line messages
  CRichEditCtrlEx m_display;
  CRichEditCtrlEx m_input;
  CComboBox m_recipients;
  CxSkinButton m_fontButton;
  CxSkinButton m_sendButton;
  CxSkinButton m_faceButton;
  CButton m_privateCheck;
  CButton m_systemCheck;
  bool m_initialised = false;
  bool m_needsLineBreak = false;
  std::unique_ptr<CFaceDialog> m_facePicker;
  std::unique_ptr<CTelescopicBar> m_bar;  // above the display: collapses and restores the chat
  CHARFORMATW m_noticeFormat = {};
  CBrush m_controlBrush;
};
