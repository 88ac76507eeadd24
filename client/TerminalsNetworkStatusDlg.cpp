/*
 * Shows each member's send rate, receive rate, delay and quality in a list that a 1000 ms timer
 * refreshes. Each row keeps its member id as item data. Refresh matches rows to the engine's
 * member list by that id, updates known rows in place, deletes rows of members who left and
 * appends rows for new ones. Existing rows therefore keep their order from tick to tick.
 */
#include "TerminalsNetworkStatusDlg.h"

#include <algorithm>
#include <list>
#include <vector>

#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "MemberRecord.h"

BEGIN_MESSAGE_MAP(CTerminalsNetworkStatusDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_BN_CLICKED(IDC_DLG_ACTION, &CTerminalsNetworkStatusDlg::OnOkButton)
END_MESSAGE_MAP()

CTerminalsNetworkStatusDlg::CTerminalsNetworkStatusDlg(CWnd* pParent, CKIVProtocol* engine)
  : CDialog(IDD, pParent), m_engine(engine)
{
}

BOOL CTerminalsNetworkStatusDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_NETWORK_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.InsertColumn(0, L"用户名", LVCFMT_LEFT, 150);
  m_list.InsertColumn(1, L"发送速率", LVCFMT_LEFT, 100);
  m_list.InsertColumn(2, L"接收速率", LVCFMT_LEFT, 100);
  m_list.InsertColumn(3, L"网络延迟", LVCFMT_LEFT, 100);
  m_list.InsertColumn(4, L"网络质量评估", LVCFMT_LEFT, 100);
  // Timer id 0 is the only one OnTimer acts on.
  SetTimer(0, 1000);
  return TRUE;
}

BOOL CTerminalsNetworkStatusDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CTerminalsNetworkStatusDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == 0)
    Refresh();
}

void CTerminalsNetworkStatusDlg::ShowFigures(int row, const MemberRecord& member)
{
  m_list.SetItemText(row, 1, dialogrules::RateText(member.sendRate).c_str());
  m_list.SetItemText(row, 2, dialogrules::RateText(member.receiveRate).c_str());
  m_list.SetItemText(row, 3, dialogrules::DelayText(member.delay).c_str());
  m_list.SetItemText(row, 4, dialogrules::QualityText(member.quality, member.delay).c_str());
}

void CTerminalsNetworkStatusDlg::Refresh()
{
  std::list<MemberRecord> members;
  m_engine->GetMemberList(members);
  std::vector<int> gone;
  // Each matched member is erased from the copy, so after this loop the copy holds only members
  // with no row yet.
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const int id = static_cast<int>(m_list.GetItemData(row));
    auto found = std::find_if(members.begin(), members.end(),
                              [id](const MemberRecord& member) { return member.memberId == id; });
    if (found == members.end()) {
      gone.push_back(id);
      continue;
    }
    ShowFigures(row, *found);
    members.erase(found);
  }
  // Deletion waits until the scan is over, because deleting inside it would shift later rows under
  // the index. Each id removes the first row that carries it.
  for (int id : gone) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      if (static_cast<int>(m_list.GetItemData(row)) == id) {
        m_list.DeleteItem(row);
        break;
      }
    }
  }
  // New members are appended at the end, in the order the engine listed them.
  for (const MemberRecord& member : members) {
    const int row = m_list.GetItemCount();
    m_list.InsertItem(row, dialogsupport::FromUtf8(static_cast<const char*>(member.name)));
    m_list.SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(member.memberId)));
    ShowFigures(row, member);
  }
}

void CTerminalsNetworkStatusDlg::OnClose()
{
  EndDialog(IDCANCEL);
}

void CTerminalsNetworkStatusDlg::OnOkButton()
{
  EndDialog(IDOK);
}
