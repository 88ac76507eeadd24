// The drawn title bar along the top of the caption-less main window
// (dialog bar 189): the icon, "KIV视频会议系统 -- " and the conference's
// name on the title picture, and the minimise and close buttons.
#pragma once

#include <afxwin.h>
#include <afxext.h>
#include <xSkinButton.h>

#include "resource.h"

class CTitleBar : public CDialogBar
{
public:
  static constexpr int kDefaultHeight = 27;  // without the title picture

  CTitleBar();
  ~CTitleBar() override;

  BOOL Create(CWnd* pParent);
  void SetConferenceName(const CString& name) { m_name = name; }
  CString TitleText() const { return L"KIV视频会议系统 -- " + m_name; }
  int Height() const;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CxSkinButton& MinimiseButton() { return m_minimise; }
  CxSkinButton& CloseButton() { return m_close; }

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMinimise();
  afx_msg void OnCloseButton();
  DECLARE_MESSAGE_MAP()

private:
  HBITMAP m_background = nullptr;  // bitmap 183, tiled; its height is the bar's
  CxSkinButton m_minimise;         // pictures 184/184/185/184/184
  CxSkinButton m_close;            // pictures 186/186/187/186/186
  HICON m_icon = nullptr;
  CString m_name;
};
