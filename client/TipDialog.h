// The notice that slides up from the bottom right when a member asks for
// the speaking or data-operation right (dialog 143): the chairman agrees,
// refuses or puts it off; unanswered, it slides away after its display time
// and the request is dropped. Tips are modeless and free themselves when
// their window is destroyed.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include "DialogResources.h"

class CKIVProtocol;

class CTipDialog : public CDialog
{
public:
  enum { IDD = IDD_TIP };

  CTipDialog(CWnd* pParent, int kind, const CString& text, int memberId, int displayMs, CKIVProtocol* engine);
  ~CTipDialog() override;

  // Creates a tip on the heap and shows it; it deletes itself when closed.
  static CTipDialog* Show(CWnd* pParent, int kind, const CString& text, int memberId, int displayMs,
                          CKIVProtocol* engine);
  // Tips whose windows live now.
  static int LiveCount();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int CurrentHeight() const { return m_height; }
  int FullHeight() const { return m_fullHeight; }

protected:
  void PostNcDestroy() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnAgree();
  afx_msg void OnRefuse();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  void Answer(int button);
  void Place();

  int m_displayMs;
  int m_memberId;
  CxSkinButton m_agree;
  CxSkinButton m_refuse;
  CxSkinButton m_cancel;
  CString m_text;
  int m_fullWidth = 0;
  int m_fullHeight = 0;
  int m_height = 0;
  int m_kind;
  CKIVProtocol* m_engine;
  HBRUSH m_brush;
  bool m_onHeap = false;
  bool m_answered = false;
};
