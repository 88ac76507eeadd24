/*
 * Camera-control settings page. Fill subclasses the seven combo boxes, reads the engine's protocol
 * and serial-line settings, and selects them. Save hands the selected indices back to the engine.
 * Fill must run before Save, because Save reads the boxes that Fill subclassed.
 */
#include "PTZSettingsDlg.h"

#include <list>

#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

using namespace settingsrules;

namespace {

// Texts are added in order, so each item index equals its vector index, and the engine's value is
// selected as an index.
void Fill(CComboBox& box, const std::vector<std::wstring>& texts, int selected)
{
  for (const std::wstring& text : texts)
    box.AddString(text.c_str());
  box.SetCurSel(selected);
}

// A box with no selection (CB_ERR, -1) counts as item 0, so Save always hands the engine an index.
int Selected(const CComboBox& box)
{
  const int item = box.GetCurSel();
  return item < 0 ? 0 : item;
}

}  // namespace

CPTZSettingsDlg::CPTZSettingsDlg(CKIVProtocol* engine)
  : CDialog(IDD), m_engine(engine)
{
}

BOOL CPTZSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CPTZSettingsDlg::Fill()
{
  m_port.SubclassDlgItem(IDC_PTZSET_PORT, this);
  m_protocol.SubclassDlgItem(IDC_PTZSET_PROTOCOL, this);
  m_baudRate.SubclassDlgItem(IDC_PTZSET_BAUD, this);
  m_dataBits.SubclassDlgItem(IDC_PTZSET_DATA_BITS, this);
  m_stopBits.SubclassDlgItem(IDC_PTZSET_STOP_BITS, this);
  m_parity.SubclassDlgItem(IDC_PTZSET_PARITY, this);
  m_remote.SubclassDlgItem(IDC_PTZSET_REMOTE, this);

  std::list<PString> protocols;
  int protocol = 0, port = 0, baud = 0, dataBits = 0, stopBits = 0, parity = 0;
  // Starts as true, so if the engine leaves it unchanged the first remote item is selected.
  bool remote = true;
  m_engine->GetPTZSettings(protocols, &protocol, &port, &baud, &dataBits, &stopBits, &parity, &remote);
  std::vector<std::wstring> names;
  // The engine's ANSI protocol names are widened in list order, so an item's index matches the
  // engine's protocol number.
  for (const PString& name : protocols)
    names.push_back(dialogsupport::FromAnsi(static_cast<const char*>(name)).GetString());
  ::Fill(m_protocol, names, protocol);
  ::Fill(m_port, PTZPortTexts(), port);
  ::Fill(m_baudRate, PTZBaudRateTexts(), baud);
  ::Fill(m_dataBits, PTZDataBitsTexts(), dataBits);
  ::Fill(m_stopBits, PTZStopBitsTexts(), stopBits);
  ::Fill(m_parity, PTZParityTexts(), parity);
  ::Fill(m_remote, {L"允许", L"禁止"}, remote ? 0 : 1);
}

void CPTZSettingsDlg::Save()
{
  // Remote item 0 maps back to true, mirroring Fill's remote ? 0 : 1.
  m_engine->SetPTZSettings(Selected(m_protocol), Selected(m_port), Selected(m_baudRate), Selected(m_dataBits),
                           Selected(m_stopBits), Selected(m_parity), Selected(m_remote) == 0);
}
