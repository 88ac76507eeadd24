// The status band (dialog 145) along the bottom of the main frame: the
// conference mode, codec, video, audio and data figures the engine reports
// every few seconds, on a gradient, and the processor meter at its right.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <array>
#include <cstdint>
#include <functional>

#include "RecordInbox.h"
#include "resource.h"

class CStatusDialog : public CDialog
{
public:
  enum { IDD = IDD_STATUS_BAND };
  static constexpr int kHeight = 25;

  explicit CStatusDialog(CWnd* pParent);

  const CString& Text(int i) const { return m_texts[static_cast<size_t>(i)]; }
  // The processor use of the last reading (-1 before two readings).
  int ProcessorUse() const { return m_use; }
  // The network button (hidden; its picture is kept for when it is shown).
  CxSkinButton& NetworkButton() { return m_network; }
  // What a double click on the band, or the network button, opens.
  void SetNetworkHandler(std::function<void()> handler) { m_onNetwork = std::move(handler); }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnNetwork();
  DECLARE_MESSAGE_MAP()

private:
  void Draw(CDC& dc);
  void ReadProcessor();

  CRecordInbox m_inbox;  // the texts of the status messages
  CxSkinButton m_network;
  std::function<void()> m_onNetwork;
  std::array<CString, 5> m_texts;
  uint64_t m_idle = 0, m_kernel = 0, m_user = 0;
  int m_use = -1;
};
