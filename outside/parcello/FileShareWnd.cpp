// CFileShare over CFileShareCore with a window, and parcello.dll's exports.
#include <windows.h>

#include <memory>
#include <string>

#include "FileShareCore.h"
#include "StandInWindow.h"
#include "FileShareWnd.h"

namespace {

using standin::Wide;

// The part of an ANSI path after its last backslash, two-byte characters
// kept whole.
std::string BareName(const std::string& path)
{
  // For example "C:\docs\a.txt" gives "a.txt", and a path that ends in a separator gives an empty
  // name.
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    // A lead byte skips its trail byte, which may have the backslash's value, so that byte is not
    // taken for a separator. A lead byte in the last position is checked as a plain character.
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/')
      start = i + 1;
  }
  return path.substr(start);
}

// Implements CFileShare by forwarding each call to m_core and then calling Refresh. The window
// part builds the controls, lays them out and turns button clicks into OfferFile and Accept on the
// same core.
class CFileShareModule : public CFileShare, private standin::CStandInWindow
{
public:
  bool Create()
  {
    return CStandInWindow::Create(L"ParcelloFileShare", L"文件共享", 520, 360);
  }

  KIVWindowHandle GetWindowHandle() override { return Handle(); }
  void SetLocalId(int memberId) override { m_core.SetLocalId(memberId); Refresh(); }
  void AllowFileTransfer(int value) override { m_core.AllowFileTransfer(value); Refresh(); }
  void OnFileInformation(FileTransferInfo info, const char* senderName) override
  {
    m_core.OnFileInformation(info, senderName);
    Refresh();
  }
  void OnSendProgress(int transferId, int bytesSent) override
  {
    m_core.OnSendProgress(transferId, bytesSent);
    Refresh();
  }
  void OnReceiveProgress(int transferId, int bytesReceived) override
  {
    m_core.OnReceiveProgress(transferId, bytesReceived);
    Refresh();
  }
  void OnTransferComplete(int transferId, bool success) override
  {
    m_core.OnTransferComplete(transferId, success);
    Refresh();
  }
  void SetDownloadFolder(const char* folder) override { m_core.SetDownloadFolder(folder); Refresh(); }
  void SetMaxTransferFileSize(int size) override { m_core.SetMaxTransferFileSize(size); Refresh(); }
  void SetOperateRight(bool granted) override { m_core.SetOperateRight(granted); Refresh(); }
  void SetCallback(CFileShareCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

private:
  void OnCreate() override
  {
    const standin::ControlDef controls[] = {
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, IDC_PARCELLO_FILES },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_PARCELLO_LOG },
      { L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, IDC_PARCELLO_PATH },
      { L"BUTTON", L"共享给所有人", BS_PUSHBUTTON, IDC_PARCELLO_OFFER },
      { L"BUTTON", L"接收所选文件", BS_PUSHBUTTON, IDC_PARCELLO_ACCEPT },
    };
    CreateControls(controls, sizeof(controls) / sizeof(controls[0]));
  }

  void OnCommand(int id, int code) override
  {
    if (id == IDC_PARCELLO_OFFER && code == BN_CLICKED)
      Offer();
    else if (id == IDC_PARCELLO_ACCEPT && code == BN_CLICKED)
      AcceptSelected();
  }

  void Layout(int width, int height) override
  {
    const int margin = 6, row = 24, button = 110;
    // The two lists share the height left after the bottom row and the margins. For a 500×330
    // client area each list is (330 − 18 − 24) / 2 − 6 = 138 high, the bottom row sits at y = 300,
    // the edit is 256 wide, and the buttons start at x = 268 and x = 384.
    const int listHeight = (height - 3 * margin - row) / 2 - margin;
    MoveWindow(Item(IDC_PARCELLO_FILES), margin, margin, width - 2 * margin, listHeight, TRUE);
    MoveWindow(Item(IDC_PARCELLO_LOG), margin, 2 * margin + listHeight, width - 2 * margin, listHeight, TRUE);
    const int y = height - margin - row;
    MoveWindow(Item(IDC_PARCELLO_PATH), margin, y, width - 4 * margin - 2 * button, row, TRUE);
    MoveWindow(Item(IDC_PARCELLO_OFFER), width - 2 * margin - 2 * button, y, button, row, TRUE);
    MoveWindow(Item(IDC_PARCELLO_ACCEPT), width - margin - button, y, button, row, TRUE);
  }

  void Fill() override
  {
    HWND files = Item(IDC_PARCELLO_FILES);
    // The selection is read before the list is emptied and set back afterwards, so a refresh keeps
    // the selected transfer. With no selection this is LB_ERR, and setting that clears the
    // selection.
    const LRESULT selected = SendMessageW(files, LB_GETCURSEL, 0, 0);
    // Redraw is off while the list is rebuilt, and the list is repainted once at the end.
    SendMessageW(files, WM_SETREDRAW, FALSE, 0);
    SendMessageW(files, LB_RESETCONTENT, 0, 0);
    // Lines follow the order of GetRows, and AcceptSelected passes the list index to Accept as a
    // row index.
    for (const CFileShareCore::Row& row : m_core.GetRows())
      SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(CFileShareCore::Describe(row)).c_str()));
    SendMessageW(files, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    SendMessageW(files, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(files, nullptr, TRUE);

    AppendLog(IDC_PARCELLO_LOG, m_core.GetLog());
  }

  void Offer()
  {
    char path[MAX_PATH] = {};
    GetWindowTextA(Item(IDC_PARCELLO_PATH), path, MAX_PATH);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Refuses an empty path, a path that cannot be queried, a folder, and any file of 4 GiB or
    // more, because the size must fit in 32 bits.
    if (path[0] == '\0' || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || data.nFileSizeHigh != 0)
      return;
    // The result of OfferFile is not checked. Fill shows the new row only if the offer was made.
    m_core.OfferFile(path, data.nFileSizeLow, BareName(path));
    Fill();
  }

  void AcceptSelected()
  {
    const LRESULT selected = SendMessageW(Item(IDC_PARCELLO_FILES), LB_GETCURSEL, 0, 0);
    // LB_ERR, which is −1, means nothing is selected.
    if (selected >= 0)
      m_core.Accept(static_cast<size_t>(selected));
    Fill();
  }

  CFileShareCore m_core;
};

} // namespace

extern "C" {

PARCELLO_API CFileShare* KIV_CreateFileShare()
{
  return standin::MakeModule<CFileShareModule>();
}

PARCELLO_API void KIV_DestoryFileShare(CFileShare* module)
{
  // Frees a module returned by KIV_CreateFileShare.
  delete module;
}

}
