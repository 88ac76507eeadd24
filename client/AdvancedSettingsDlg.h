// The settings dialog (dialog 194): five tabbed pages, filled once when it
// opens and saved, in a fixed order, by OK.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <functional>

#include "AdditionalSettings.h"
#include "AppShareSettingsDlg.h"
#include "AudioSettingsDlg.h"
#include "DialogResources.h"
#include "PTZSettingsDlg.h"
#include "VideoSettingsDlg.h"

class CKIVProtocol;
class PConfig;

class CAdvancedSettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_ADVANCED_SETTINGS };
  enum { kVideoPage = 0, kAudioPage = 1, kAppSharePage = 2, kPTZPage = 3, kOtherPage = 4 };

  // controlPanel: the owner of the hot keys; applyColour: gives a new
  // caption colour to the video windows.
  CAdvancedSettingsDlg(CWnd* pParent, CKIVProtocol* engine, PConfig* config, HWND controlPanel,
                       std::function<void(COLORREF)> applyColour);

  // The page to open with (0 to 4), set before the dialog runs.
  void SetStartPage(int page) { m_startPage = page; }
  int CurrentPage() const;
  CDialog* Page(int page);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  void ShowPage(int page);

  CTabCtrl m_tab;
  CVideoSettingsDlg m_videoPage;
  CAudioSettingsDlg m_audioPage;
  CAppShareSettingsDlg m_appSharePage;
  CAdditionalSettings m_otherPage;
  int m_startPage = 0;
  CPTZSettingsDlg m_ptzPage;
};
