// The control panel's member list: rows, pictures and the counter as
// members join and leave, clicks on the marks, the filter, and opening and
// closing members' video into the video panel.
#include "ControlPanelDlg.h"

#include <ptlib.h>

#include <list>
#include <memory>
#include <string>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "KIVProtocol.h"
#include "PanelRules.h"
#include "VideoPanelDlg.h"

using namespace panelrules;

namespace {

// FromUtf8 widens the engine's UTF-8 text, Item reads one entry as an integer, and Number writes
// an integer as decimal text.
CString FromUtf8(const PString& text) { return CString(clientpaths::Utf8ToWide(text).c_str()); }

// Item does no bounds check, so each caller checks GetSize first.
int Item(const PStringArray& items, PINDEX i) { return static_cast<int>(items[i].AsInteger()); }

PString Number(int value) { return PString(std::to_string(value).c_str()); }

}  // namespace

CString CControlPanelDlg::MemberName(int memberId) const
{
  MemberRecord member;
  // A nonzero result yields an empty name, so chat lines built from it have no name.
  if (m_engine->GetMemberInfo(&member, memberId) != 0)
    return CString();
  return FromUtf8(member.name);
}

int CControlPanelDlg::RowOf(int memberId) const
{
  return m_list.FindRow(memberId);
}

void CControlPanelDlg::SetPicture(int memberId, int column, int picture)
{
  const int row = RowOf(memberId);
  // A member hidden by the filter has no row, so its picture change is skipped.
  if (row >= 0)
    m_list.SetCellImage(picture, row, column);
}

void CControlPanelDlg::UpdateHeader()
{
  CString text;
  // The count comes from the engine, so members hidden by the filter are still counted. Column 0's
  // width is recomputed using whether the list currently shows a vertical scroll bar.
  text.Format(L" 用户列表(%d/%d)", m_engine->GetMemberCount(), m_roomSize);
  SetDlgItemText(IDC_PANEL_HEADER, text);
  CRect client;
  GetClientRect(&client);
  m_list.SetColumnWidth(0, framegeometry::MemberColumnWidth(client.Width(), (m_list.GetStyle() & WS_VSCROLL) != 0));
}

void CControlPanelDlg::AddMemberRow(int memberId, const CString& name, bool fromTable)
{
  const int row = m_list.AddRow({name, L"", L"", L"", L"", L""});
  // A negative row means the row was not added, and nothing else is set.
  if (row < 0)
    return;
  m_list.SetRowData(row, memberId);
  const bool chairman = memberId == m_engine->GetChairmanId();
  m_list.SetCellImage(chairman ? kChairman : kMember, row, kNameColumn);
  // A member who has just joined gets fixed pictures without asking the engine: data right shown,
  // not speaking, video closed. Rows rebuilt from the table read the member's record instead, and
  // fall back to the "none" pictures when the engine has no record.
  if (!fromTable) {
    m_list.SetCellImage(kDataRight, row, kDataColumn);
    m_list.SetCellImage(kNotSpeaking, row, kSpeakingColumn);
    m_list.SetCellImage(kVideoClosed, row, kVideoColumn);
    return;
  }
  MemberRecord member;
  const bool known = m_engine->GetMemberInfo(&member, memberId) == 0;
  m_list.SetCellImage(known && member.dataRight ? kDataRight : kNoDataRight, row, kDataColumn);
  m_list.SetCellImage(known && member.speaking ? kSpeaking : kNotSpeaking, row, kSpeakingColumn);
  m_list.SetCellImage(known && member.stream0Opened ? kVideoOpen : kVideoClosed, row, kVideoColumn);
}

LRESULT CControlPanelDlg::OnMemberJoined(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_MEMBER_JOINED, wParam);
  if (!items || items->GetSize() < 2)
    return 0;
  const int memberId = Item(*items, 0);
  // A member that already has a row is ignored entirely, so no header update or welcome line
  // follows.
  if (RowOf(memberId) >= 0)
    return 0;
  const CString name = FromUtf8((*items)[1]);
  CString filter;
  GetDlgItemText(IDC_PANEL_FILTER, filter);
  filter.Trim();
  // A name the filter hides gets no row, but the header and the welcome line still update.
  if (filter.IsEmpty() || name.Find(filter) >= 0)
    AddMemberRow(memberId, name, false);
  UpdateHeader();
  // The welcome line is always posted for the local member; for others it is posted only while
  // m_welcome is set.
  if (m_welcome || memberId == m_engine->GetLocalMemberId()) {
    CString line;
    line.Format(L"欢迎%s加入会议", name.GetString());
    PostChatSystemText(line);
  }
  return 0;
}

LRESULT CControlPanelDlg::OnMemberLeft(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_MEMBER_LEFT, wParam);
  if (!items || items->GetSize() < 2)
    return 0;
  const int memberId = Item(*items, 0);
  const int row = RowOf(memberId);
  if (row >= 0)
    m_list.DeleteRow(row);
  // Both streams, 0 and 1, are force-closed. A window is released and the layout reported only
  // when the engine's close returned 0 and the panel held a window for that stream.
  for (int stream = 0; stream < 2; ++stream)
    if (m_engine->CloseMemberVideo(memberId, stream, true) == 0 && m_videoPanel != nullptr &&
        m_videoPanel->ReleaseWindow(memberId, stream))
      m_videoPanel->ReportLayout();
  UpdateHeader();
  CString line;
  line.Format(L"%s退出了会议", FromUtf8((*items)[1]).GetString());
  PostChatSystemText(line);
  return 0;
}

bool CControlPanelDlg::CloseVideo(int memberId, int stream, bool force)
{
  // Returns true only when the engine closed the stream and the panel held a window for it. Only
  // stream 0 drives the video column.
  if (m_engine->CloseMemberVideo(memberId, stream, force) != 0)
    return false;
  if (m_videoPanel == nullptr || !m_videoPanel->ReleaseWindow(memberId, stream))
    return false;
  m_videoPanel->ReportLayout();
  if (stream == 0)
    SetPicture(memberId, kVideoColumn, kVideoClosed);
  return true;
}

bool CControlPanelDlg::OpenVideo(int memberId, int stream, int windowIndex, bool force)
{
  if (m_videoPanel == nullptr)
    return false;
  // Without force, the engine must allow a layout change, and the panel makes room first.
  if (!force) {
    if (!m_engine->IsLayoutChangeAllowed())
      return false;
    m_videoPanel->MakeRoom();  // closes the last window's video when all are busy
  }
  MemberRecord member;
  if (m_engine->GetMemberInfo(&member, memberId) != 0)
    return false;
  CString caption = FromUtf8(member.name);
  if (stream == 1)
    caption += L" [2]";
  if (!m_videoPanel->AssignWindow(windowIndex, memberId, stream, caption))
    return false;
  m_videoPanel->ReportLayout();
  HWND picture = m_videoPanel->FindPicture(memberId, stream);
  // If there is no picture or the engine fails to open, the window is released again and the
  // layout re-reported, so no window stays assigned to a video that never opened.
  if (picture == nullptr || m_engine->OpenMemberVideo(memberId, stream, picture, force) != 0) {
    if (m_videoPanel->ReleaseWindow(memberId, stream))
      m_videoPanel->ReportLayout();
    return false;
  }
  if (stream == 0)
    SetPicture(memberId, kVideoColumn, kVideoOpen);
  return true;
}

LRESULT CControlPanelDlg::OnCloseVideo(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_CLOSE_MEMBER_VIDEO, wParam);
  // The items are the member id, the stream and the force flag; records with fewer than three
  // items are dropped.
  if (items && items->GetSize() >= 3)
    CloseVideo(Item(*items, 0), Item(*items, 1), Item(*items, 2) != 0);
  return 0;
}

LRESULT CControlPanelDlg::OnOpenVideo(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_OPEN_MEMBER_VIDEO, wParam);
  // The items are the member id, the stream, the window index and the force flag.
  if (items && items->GetSize() >= 4)
    OpenVideo(Item(*items, 0), Item(*items, 1), Item(*items, 2), Item(*items, 3) != 0);
  return 0;
}

void CControlPanelDlg::OnMemberClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  if (item->iItem < 0)
    return;
  const int memberId = m_list.RowData(item->iItem);
  MemberRecord member;
  if (m_engine->GetMemberInfo(&member, memberId) != 0)
    return;
  // The data and speaking columns act only for the chairman and toggle from the member's current
  // state. The video column toggles stream 0 for any user.
  switch (item->iSubItem) {
  case kDataColumn:
    if (m_engine->IsChairman()) {
      if (member.dataRight)
        m_engine->CancelDataOperationRight(memberId);
      else
        m_engine->ApplyDataOperationRight(memberId);
    }
    break;
  case kSpeakingColumn:
    if (m_engine->IsChairman()) {
      const int result = member.speaking ? m_engine->CancelSpeaking(memberId) : m_engine->ApplyForSpeaking(memberId);
      // A result of 20 from either call shows the notice; other results are ignored.
      if (result == 20)
        Notice(L"发言人数已满!");
    }
    break;
  case kVideoColumn: {
    // Through the panel's own messages, as every other opener does.
    auto items = std::make_unique<PStringArray>();
    items->AppendString(Number(memberId));
    items->AppendString("0");
    // Opening sends the stream "0", the window index "-1" and force "0". Closing sends the stream
    // "0" and force "0".
    if (!member.stream0Opened) {
      items->AppendString("-1");
      items->AppendString("0");
      SendRecord(m_hWnd, WM_OPEN_MEMBER_VIDEO, std::move(items));
    } else {
      items->AppendString("0");
      SendRecord(m_hWnd, WM_CLOSE_MEMBER_VIDEO, std::move(items));
    }
    break;
  }
  default:
    break;
  }
}

void CControlPanelDlg::OnFilterChange()
{
  CString filter;
  GetDlgItemText(IDC_PANEL_FILTER, filter);
  filter.Trim();
  // The list is rebuilt from the engine's member list, keeping names that contain the trimmed
  // filter (CString::Find, case-sensitive). Rows are built from the table, so their pictures
  // follow each member's record.
  m_list.DeleteAllRows();
  std::list<MemberRecord> members;
  m_engine->GetMemberList(members);
  for (const MemberRecord& member : members) {
    const CString name = FromUtf8(member.name);
    if (filter.IsEmpty() || name.Find(filter) >= 0)
      AddMemberRow(member.memberId, name, true);
  }
}
