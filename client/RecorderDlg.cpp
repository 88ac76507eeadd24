/*
 * Recording-start dialog. OnInitDialog fills the frame-rate and quality boxes and selects their
 * defaults. OnStart passes the choice to the engine, tells the control panel on success, and
 * closes. Return and Escape are swallowed, so only the two buttons end the dialog.
 */
#include "RecorderDlg.h"

#include "ClientMessages.h"
#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

BEGIN_MESSAGE_MAP(CRecorderDlg, CDialog)
  ON_BN_CLICKED(IDC_DLG_ACTION, &CRecorderDlg::OnStart)
  ON_BN_CLICKED(IDC_DLG_CANCEL, &CRecorderDlg::OnCancelButton)
END_MESSAGE_MAP()

CRecorderDlg::CRecorderDlg(CWnd* pParent, CKIVProtocol* engine, HWND controlPanel)
  : CDialog(IDD, pParent), m_engine(engine), m_controlPanel(controlPanel)
{
}

BOOL CRecorderDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_frameRate.SubclassDlgItem(IDC_RECORDER_FRAME_RATE, this);
  m_quality.SubclassDlgItem(IDC_RECORDER_QUALITY, this);
  for (const std::wstring& text : settingsrules::FrameRateTexts(dialogrules::kRecorderFrameRates))
    m_frameRate.AddString(text.c_str());
  m_frameRate.SetCurSel(dialogrules::kRecorderDefaultFrameRateIndex);
  for (const std::wstring& text : dialogrules::RecorderQualityTexts())
    m_quality.AddString(text.c_str());
  m_quality.SetCurSel(dialogrules::kRecorderDefaultQualityIndex);
  return TRUE;
}

BOOL CRecorderDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CRecorderDlg::OnStart()
{
  const int frameRate = m_frameRate.GetCurSel();
  const int quality = m_quality.GetCurSel();
  // The frame rate is passed one-based (item 0 becomes 1), while quality passes as its item index.
  // An empty selection falls back to the default index.
  const int result = m_engine->StartRecording((frameRate < 0 ? dialogrules::kRecorderDefaultFrameRateIndex : frameRate) + 1,
                                              quality < 0 ? dialogrules::kRecorderDefaultQualityIndex : quality);
  // Sent rather than posted, so the panel has handled the start before the dialog ends. A nonzero
  // result skips the message, but the dialog still closes with IDOK.
  if (result == 0 && m_controlPanel != nullptr)
    ::SendMessageW(m_controlPanel, WM_RECORDING_STARTED, 0, 0);
  EndDialog(IDOK);
}

void CRecorderDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
