// CVote over CVoteCore with a window, and tallyra.dll's exports.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "StandInWindow.h"
#include "VoteCore.h"
#include "VoteWnd.h"

namespace {

using standin::TextOf;
using standin::Wide;

// CVote is the public face and the window base is private, so the engine sees only CVote. Each
// engine call updates the core and then posts Refresh, because the engine may call from any thread
// while only the window's thread touches the controls.
class CVoteModule : public CVote, private standin::CStandInWindow
{
public:
  // The class name is shared by every instance in this DLL; 520 by 360 is the outer window size.
  bool Create() { return CStandInWindow::Create(L"TallyraVote", L"投票", 520, 360); }

  KIVWindowHandle GetWindowHandle() override { return Handle(); }
  void SetLocalUser(int memberId, const char* userName) override
  {
    m_core.SetLocalUser(memberId, userName);
    Refresh();
  }
  void ReceiveAction(const void* body, int length) override
  {
    m_core.ReceiveAction(body, length);
    Refresh();
  }
  void AllowCreateVoting() override { m_core.AllowCreateVoting(); Refresh(); }
  void SetOperateRight(bool granted) override { m_core.SetOperateRight(granted); Refresh(); }
  void SetChairman(bool chairman) override { m_core.SetChairman(chairman); Refresh(); }
  void SetCallback(CVoteCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

private:
  void OnCreate() override
  {
    const standin::ControlDef controls[] = {
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, IDC_TALLYRA_POLLS },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_TALLYRA_LOG },
      { L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, IDC_TALLYRA_NEW },
      { L"BUTTON", L"发起投票", BS_PUSHBUTTON, IDC_TALLYRA_CREATE },
      { L"EDIT", L"1", WS_BORDER | ES_NUMBER, IDC_TALLYRA_CHOICE },
      { L"BUTTON", L"投票", BS_PUSHBUTTON, IDC_TALLYRA_VOTE },
    };
    // The table's entry count is computed from its size, so adding a row needs no other change.
    CreateControls(controls, sizeof(controls) / sizeof(controls[0]));
  }

  void OnCommand(int id, int code) override
  {
    // Fill is called directly because this runs on the window's thread already. A refused poll
    // leaves the edit text as typed.
    if (code == BN_CLICKED && id == IDC_TALLYRA_CREATE) {
      m_core.CreatePoll(TextOf(Item(IDC_TALLYRA_NEW)));
      Fill();
    }
    else if (code == BN_CLICKED && id == IDC_TALLYRA_VOTE) {
      VoteSelected();
    }
  }

  // Two equal lists are stacked above one bottom row holding an edit, a button, the choice box and
  // a button. For a 520 by 360 client area: listHeight = (360 - 18 - 24) / 2 - 6 = 153, the row
  // sits at y = 330, and editWidth = 520 - 36 - 160 - 40 = 284.
  void Layout(int width, int height) override
  {
    const int margin = 6, row = 24, button = 80, choice = 40;
    const int listHeight = (height - 3 * margin - row) / 2 - margin;
    MoveWindow(Item(IDC_TALLYRA_POLLS), margin, margin, width - 2 * margin, listHeight, TRUE);
    MoveWindow(Item(IDC_TALLYRA_LOG), margin, 2 * margin + listHeight, width - 2 * margin, listHeight, TRUE);
    const int y = height - margin - row;
    const int editWidth = width - 6 * margin - 2 * button - choice;
    MoveWindow(Item(IDC_TALLYRA_NEW), margin, y, editWidth, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_CREATE), 2 * margin + editWidth, y, button, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_CHOICE), 3 * margin + editWidth + button, y, choice, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_VOTE), 4 * margin + editWidth + button + choice, y, button, row, TRUE);
  }

  void Fill() override
  {
    HWND polls = Item(IDC_TALLYRA_POLLS);
    // The selection is saved before the list is rebuilt and restored after. Polls are only ever
    // appended, so the index still names the same poll; LB_ERR restores no selection.
    const LRESULT selected = SendMessageW(polls, LB_GETCURSEL, 0, 0);
    SendMessageW(polls, LB_RESETCONTENT, 0, 0);
    for (const CVoteCore::PollState& poll : m_core.GetPolls())
      SendMessageW(polls, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(CVoteCore::Describe(poll)).c_str()));
    SendMessageW(polls, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Unlike the poll list, which is rebuilt each time, the log list only gains its new lines.
    AppendLog(IDC_TALLYRA_LOG, m_core.GetLog());
  }

  void VoteSelected()
  {
    const LRESULT selected = SendMessageW(Item(IDC_TALLYRA_POLLS), LB_GETCURSEL, 0, 0);
    // strtol gives 0 for empty or non-numeric text, which the check below rejects. The shown
    // number 1 maps to option index 0, and CVoteCore::Vote refuses an index past the poll's
    // options.
    const long choice = std::strtol(TextOf(Item(IDC_TALLYRA_CHOICE)).c_str(), nullptr, 10);
    if (selected >= 0 && choice >= 1)
      m_core.Vote(static_cast<size_t>(selected), static_cast<uint32_t>(choice - 1));
    Fill();
  }

  CVoteCore m_core;
};

} // namespace

extern "C" {

TALLYRA_API CVote* KIV_CreateVote()
{
  // Null when allocation or window creation fails.
  return standin::MakeModule<CVoteModule>();
}

TALLYRA_API void KIV_DestoryVote(CVote* module)
{
  // Takes back what KIV_CreateVote made. A null pointer is allowed, since deleting null does
  // nothing.
  delete module;
}

}
