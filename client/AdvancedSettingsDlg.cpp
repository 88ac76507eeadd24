/*
 * A tabbed settings dialog that owns five page dialogs and creates each one as a child of its tab
 * control when it opens. It fills every page from the engine and the configuration, then shows one
 * page at a time. Page maps a tab index to its page object. ShowPage and the tab-change handler
 * keep the tab selection, the visible page and the window caption in step. OK saves every page and
 * then closes, while Cancel closes without calling any Save. Enter and Escape are swallowed, so
 * neither key ends the dialog.
 */
#include "AdvancedSettingsDlg.h"

#include "DialogSupport.h"

BEGIN_MESSAGE_MAP(CAdvancedSettingsDlg, CDialog)
  ON_BN_CLICKED(IDC_SETTINGS_OK, &CAdvancedSettingsDlg::OnOkButton)
  ON_BN_CLICKED(IDC_SETTINGS_CANCEL, &CAdvancedSettingsDlg::OnCancelButton)
  ON_NOTIFY(TCN_SELCHANGE, IDC_SETTINGS_TAB, &CAdvancedSettingsDlg::OnTabChanged)
END_MESSAGE_MAP()

namespace {

// Tab titles in the same order as the page indices kVideoPage to kOtherPage; ShowPage also uses
// them as the window caption.
const wchar_t* const kTabNames[] = {L"视频设置", L"音频设置", L"桌面共享设置", L"云台设置", L"其它设置"};
// Must match the length of kTabNames and the cases handled by Page, since every loop here indexes
// both with it.
const int kPageCount = 5;

}  // namespace

CAdvancedSettingsDlg::CAdvancedSettingsDlg(CWnd* pParent, CKIVProtocol* engine, PConfig* config, HWND controlPanel,
                                           std::function<void(COLORREF)> applyColour)
  : CDialog(IDD, pParent), m_videoPage(engine, config), m_audioPage(engine, config), m_appSharePage(engine, config),
    m_otherPage(engine, config, controlPanel, std::move(applyColour)), m_ptzPage(engine)
{
}

// Returns null for any index outside 0 to 4; the callers in this dialog only pass indices below
// kPageCount.
CDialog* CAdvancedSettingsDlg::Page(int page)
{
  switch (page) {
  case kVideoPage:
    return &m_videoPage;
  case kAudioPage:
    return &m_audioPage;
  case kAppSharePage:
    return &m_appSharePage;
  case kPTZPage:
    return &m_ptzPage;
  case kOtherPage:
    return &m_otherPage;
  default:
    return nullptr;
  }
}

BOOL CAdvancedSettingsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_tab.SubclassDlgItem(IDC_SETTINGS_TAB, this);
  for (int i = 0; i < kPageCount; ++i)
    m_tab.InsertItem(i, kTabNames[i]);
  // Resource templates in page-index order, so templates[i] is created into Page(i); swapping two
  // entries would load one page's layout into another page's object.
  const UINT templates[] = {CVideoSettingsDlg::IDD, CAudioSettingsDlg::IDD, CAppShareSettingsDlg::IDD,
                            CPTZSettingsDlg::IDD, CAdditionalSettings::IDD};
  CRect area;
  m_tab.GetClientRect(&area);
  for (int i = 0; i < kPageCount; ++i) {
    CDialog* page = Page(i);
    page->Create(templates[i], &m_tab);
    // Insets each page inside the tab's client area and leaves room for the tab headers at the
    // top: a 400x300 area gives a page at (2,23) sized 393x272.
    page->MoveWindow(area.left + 2, area.top + 23, area.Width() - 7, area.Height() - 28);
  }
  // Runs after Create, because Fill needs the page windows to exist; the audio and sharing pages
  // subclass their controls inside Fill.
  m_videoPage.Fill();
  m_audioPage.Fill();
  m_appSharePage.Fill();
  m_otherPage.Fill();
  m_ptzPage.Fill();
  // An out-of-range start page falls back to page 0, so SetStartPage(7) still opens on the first
  // tab.
  ShowPage(m_startPage >= 0 && m_startPage < kPageCount ? m_startPage : 0);
  return TRUE;
}

BOOL CAdvancedSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

int CAdvancedSettingsDlg::CurrentPage() const
{
  return m_tab.GetCurSel();
}

void CAdvancedSettingsDlg::ShowPage(int page)
{
  m_tab.SetCurSel(page);
  for (int i = 0; i < kPageCount; ++i)
    Page(i)->ShowWindow(i == page ? SW_SHOW : SW_HIDE);
  SetWindowText(kTabNames[page]);
}

void CAdvancedSettingsDlg::OnTabChanged(NMHDR*, LRESULT* pResult)
{
  const int page = m_tab.GetCurSel();
  // GetCurSel gives -1 when no tab is selected, and that case changes nothing.
  if (page >= 0 && page < kPageCount)
    ShowPage(page);
  *pResult = 0;
}

void CAdvancedSettingsDlg::OnOkButton()
{
  // Pages save in a fixed order before the dialog closes: video, audio, sharing, other, then PTZ.
  m_videoPage.Save();
  m_audioPage.Save();
  m_appSharePage.Save();
  m_otherPage.Save();
  m_ptzPage.Save();
  EndDialog(IDOK);
}

void CAdvancedSettingsDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
