/*
 * Lists users to invite or members to kick and refreshes the list every 500 ms. Invite mode reads
 * the user block from the shared memory named by g_blockName, under the launcher's mutex when it
 * exists. Kick mode reads the engine's member list instead. Both modes feed FollowRows, which
 * applies the dialogrules::FollowIds difference to list rows keyed by item-data ids.
 * SetSharedBlockNames must run before construction because the constructor opens the mutex by
 * name.
 */
#include "InviteKickDlg.h"

#include <list>
#include <vector>

#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "MemberRecord.h"

namespace {

// Overwritten by SetSharedBlockNames, and read when the dialog is constructed and on every
// invite-mode refresh.
wchar_t g_blockName[MAX_PATH] = L"MYSHARE";
wchar_t g_mutexName[MAX_PATH] = L"KIV_MTX0";

}  // namespace

BEGIN_MESSAGE_MAP(CInviteKickDlg, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_INVITE_ACTION, &CInviteKickDlg::OnAction)
  ON_BN_CLICKED(IDC_DLG_CANCEL, &CInviteKickDlg::OnCancelButton)
END_MESSAGE_MAP()

void CInviteKickDlg::SetSharedBlockNames(const wchar_t* block, const wchar_t* mutex)
{
  // wcsncpy leaves no terminator when the source reaches MAX_PATH-1 characters, so the last
  // element is set explicitly. Longer names are cut.
  wcsncpy(g_blockName, block, MAX_PATH - 1);
  g_blockName[MAX_PATH - 1] = L'\0';
  wcsncpy(g_mutexName, mutex, MAX_PATH - 1);
  g_mutexName[MAX_PATH - 1] = L'\0';
}

CInviteKickDlg::CInviteKickDlg(CWnd* pParent, int mode, CKIVProtocol* engine)
  : CDialog(IDD, pParent), m_mode(mode), m_engine(engine)
{
  // This is null when no such mutex exists, and the block is then read without locking.
  m_mutex = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, g_mutexName);
}

CInviteKickDlg::~CInviteKickDlg()
{
  if (m_mutex != nullptr)
    ::CloseHandle(m_mutex);
}

BOOL CInviteKickDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_actionButton.SubclassDlgItem(IDC_INVITE_ACTION, this);
  m_cancelButton.SubclassDlgItem(IDC_DLG_CANCEL, this);
  m_list.SubclassDlgItem(IDC_INVITE_LIST, this);
  m_list.InsertColumn(0, L"序号", LVCFMT_LEFT, 50);
  m_list.InsertColumn(1, L"用户名称", LVCFMT_LEFT, 400);
  if (m_mode == kInvite) {
    SetWindowText(L"邀请入会");
    m_actionButton.SetWindowText(L"邀请");
  } else {
    SetWindowText(L"踢出会议");
    m_actionButton.SetWindowText(L"踢出");
  }
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The list stays empty until the first tick, 500 ms after opening.
  SetTimer(0, 500);
  return TRUE;
}

BOOL CInviteKickDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CInviteKickDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == 0)
    RefreshList();
}

void CInviteKickDlg::RefreshList()
{
  if (m_mode == kInvite)
    RefreshFromBlock();
  else
    RefreshFromMembers();
}

void CInviteKickDlg::RefreshFromBlock()
{
  // A named mapping opens the existing block if there is one, or else creates a new zero-filled
  // one of kBlockSize. It is reopened on every tick.
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(dialogrules::kBlockSize), g_blockName);
  if (mapping == nullptr)
    return;
  const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, dialogrules::kBlockSize);
  if (view == nullptr) {
    ::CloseHandle(mapping);
    return;
  }
  // Without the launcher's mutex the block is read as it stands; while the
  // launcher holds it, this tick is left out rather than the window thread
  // waiting for it.
  bool locked = false;
  bool readable = true;
  if (m_mutex != nullptr) {
    // A zero timeout only tests the mutex, so the window thread never waits.
    const DWORD waited = ::WaitForSingleObject(m_mutex, 0);
    // An abandoned mutex is owned by this thread too, so it has to be released just the same.
    locked = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    readable = locked;
  }
  if (readable) {
    const dialogrules::UserBlock block =
      dialogrules::ReadUserBlock(static_cast<const uint8_t*>(view), dialogrules::kBlockSize);
    // The mutex is released as soon as the block is copied, before any list work.
    if (locked)
      ::ReleaseMutex(m_mutex);
    m_launcherWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(block.launcherWindow));
    std::vector<int> ids;
    std::vector<CString> names;
    for (const OnlineUserRecord& user : block.users) {
      ids.push_back(user.userId);
      names.push_back(dialogsupport::FromUtf8(user.name));
    }
    // The launcher lists this terminal's own user too; its user id is the
    // low half of the own member id.
    FollowRows(ids, m_engine->GetLocalMemberId() & 0xFFFF, names);
  }
  ::UnmapViewOfFile(view);
  ::CloseHandle(mapping);
}

void CInviteKickDlg::RefreshFromMembers()
{
  std::list<MemberRecord> members;
  m_engine->GetMemberList(members);
  std::vector<int> ids;
  std::vector<CString> names;
  for (const MemberRecord& member : members) {
    ids.push_back(member.memberId);
    names.push_back(dialogsupport::FromUtf8(static_cast<const char*>(member.name)));
  }
  FollowRows(ids, m_engine->GetLocalMemberId(), names);
}

void CInviteKickDlg::FollowRows(const std::vector<int>& present, int ownId, const std::vector<CString>& names)
{
  std::vector<int> rows;
  for (int i = 0; i < m_list.GetItemCount(); ++i)
    rows.push_back(static_cast<int>(m_list.GetItemData(i)));
  const dialogrules::ListUpdate update = dialogrules::FollowIds(rows, present, ownId);
  // Indices are deleted one after another in the order FollowIds gives them, so that order must
  // keep later indices valid.
  for (size_t row : update.deleteRows)
    m_list.DeleteItem(static_cast<int>(row));
  CString number;
  for (int id : update.append) {
    size_t at = 0;
    // Appended ids come from present, so this search stops within the vector.
    while (present[at] != id)
      ++at;
    const int row = m_list.GetItemCount();
    // New rows are numbered by their position, counting from 1.
    number.Format(L"%d", row + 1);
    m_list.InsertItem(row, number);
    m_list.SetItemText(row, 1, names[at]);
    m_list.SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(id)));
  }
  if (update.renumber) {
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
      number.Format(L"%d", i + 1);
      m_list.SetItemText(i, 0, number);
    }
  }
}

void CInviteKickDlg::OnAction()
{
  // With nothing selected, nothing is sent and no message appears.
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0)
    return;
  while (row >= 0) {
    // The next selected row is fetched before acting on this one.
    const int next = m_list.GetNextItem(row, LVNI_SELECTED);
    const int id = static_cast<int>(m_list.GetItemData(row));
    if (m_mode == kKick) {
      m_engine->KickMember(id);
    } else {
      ConferenceRecord conference;
      // The conference is read again for each selected row.
      m_engine->GetConferenceInfo(&conference);
      m_engine->InviteMember(id, conference.id, PString());
      if (m_launcherWindow != nullptr) {
        COPYDATASTRUCT data = {};
        data.dwData = dialogrules::InvitationWord(conference.id, id);
        // Synchronous as the launcher expects, but a hung launcher must not
        // hang the conference with it.
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(m_launcherWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG, kLauncherWaitMs, &answer);
      }
    }
    row = next;
  }
  // The confirmation is shown after the loop, whatever the engine calls did.
  dialogsupport::Inform(this, m_mode == kKick ? L"踢出会议消息已经发送!" : L"邀请入会消息已经发送!");
}

void CInviteKickDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
