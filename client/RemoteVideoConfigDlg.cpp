/*
 * Encoder settings for one member's stream. OnInitDialog reads the current parameters from the
 * engine, keeps them in m_read, fills the four boxes at the indices that the dialogrules lookups
 * return, and binds each camera button to the member and its command. OnSet combines the
 * selections with m_read, sends the result to the engine, and stores the adaptive flag in the
 * configuration when the member is this terminal. Return and Escape are swallowed, so only the two
 * buttons close the dialog.
 */
#include "RemoteVideoConfigDlg.h"

#include <ptlib.h>
#include <ptlib/config.h>

#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

BEGIN_MESSAGE_MAP(CRemoteVideoConfigDlg, CDialog)
  ON_BN_CLICKED(IDC_DLG_ACTION, &CRemoteVideoConfigDlg::OnSet)
  ON_BN_CLICKED(IDC_DLG_CANCEL, &CRemoteVideoConfigDlg::OnCancelButton)
END_MESSAGE_MAP()

CRemoteVideoConfigDlg::CRemoteVideoConfigDlg(CWnd* pParent, const CString& memberName, int memberId, int stream,
                                             CKIVProtocol* engine, PConfig* config)
  : CDialog(IDD, pParent), m_memberName(memberName), m_memberId(memberId), m_stream(stream), m_engine(engine),
    m_config(config)
{
}

BOOL CRemoteVideoConfigDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_resolution.SubclassDlgItem(IDC_REMOTE_RESOLUTION, this);
  m_frameRate.SubclassDlgItem(IDC_REMOTE_FRAME_RATE, this);
  m_bitRate.SubclassDlgItem(IDC_REMOTE_BIT_RATE, this);
  m_adaptive.SubclassDlgItem(IDC_REMOTE_ADAPTIVE, this);

  int width = 0, height = 0, frameRate = 0, bitRate = 0;
  bool adaptive = true;
  m_engine->GetEncoderParameters(m_memberId, m_stream, &width, &height, &frameRate, &bitRate, &adaptive);
  // Kept so that OnSet can fall back on these read values for boxes left unselected.
  m_read = dialogrules::EncoderChoice{width, height, frameRate, bitRate, adaptive};

  for (const dialogrules::Resolution& size : dialogrules::RemoteResolutions())
    m_resolution.AddString(settingsrules::SizeText(size.width, size.height).c_str());
  m_resolution.SetCurSel(dialogrules::ResolutionIndexFor(width));

  // Items run from 1 to kRemoteMaxFrameRate in order, each carrying its rate as item data.
  for (int rate = 1; rate <= dialogrules::kRemoteMaxFrameRate; ++rate) {
    const int item = m_frameRate.AddString(settingsrules::FpsText(rate).c_str());
    m_frameRate.SetItemData(item, static_cast<DWORD_PTR>(rate));
  }
  m_frameRate.SetCurSel(dialogrules::FrameRateIndexFor(frameRate));

  CString text;
  // Each bit-rate item carries its rate in kbps as item data.
  for (int rate : dialogrules::RemoteBitRates()) {
    text.Format(L"%d kbps", rate);
    const int item = m_bitRate.AddString(text);
    m_bitRate.SetItemData(item, static_cast<DWORD_PTR>(rate));
  }
  m_bitRate.SetCurSel(dialogrules::BitRateIndexFor(bitRate));

  // Item 0 carries data 1 and item 1 carries data 0, which matches SetCurSel(adaptive ? 0 : 1).
  m_adaptive.SetItemData(m_adaptive.AddString(L"启用"), 1);
  m_adaptive.SetItemData(m_adaptive.AddString(L"禁用"), 0);
  m_adaptive.SetCurSel(adaptive ? 0 : 1);

  text.Format(L"远程视频设置 -- %s", m_memberName.GetString());
  SetWindowText(text);

  const std::vector<int>& ids = dialogrules::PTZButtonIds();
  // One button per id; the number of ids must not exceed the 11 elements of m_ptz.
  for (size_t i = 0; i < ids.size(); ++i) {
    m_ptz[i].SubclassDlgItem(ids[i], this);
    m_ptz[i].Setup(m_engine, m_memberId, dialogrules::PTZCommandFor(ids[i]));
  }
  return TRUE;
}

BOOL CRemoteVideoConfigDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CRemoteVideoConfigDlg::OnSet()
{
  // A box left without selection (a frame rate of 0 selects nothing)
  // keeps what the terminal sends now.
  const dialogrules::EncoderChoice choice = dialogrules::ChooseEncoder(
    m_read, m_resolution.GetCurSel(), m_frameRate.GetCurSel(), m_bitRate.GetCurSel(), m_adaptive.GetCurSel());
  m_engine->SetEncoderParameters(m_memberId, m_stream, choice.width, choice.height, choice.frameRate,
                                 choice.bitRate, choice.adaptive);
  // Only the local member's adaptive choice is saved to the configuration; a change for another
  // member goes only to the engine.
  if (m_memberId == m_engine->GetLocalMemberId() && m_config != nullptr)
    m_config->SetInteger(settingsrules::kVideoNetworkAdaptive, choice.adaptive ? 1 : 0);
  EndDialog(IDOK);
}

void CRemoteVideoConfigDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
