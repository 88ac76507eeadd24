/*
 * Shows the user's Favorites folder as a tree in a dockable pane and opens a clicked favourite
 * through the frame. On creation the pane finds the folder, gives the tree the shell's small-icon
 * image list and fills it from the flat list that WalkFavorites makes from ListFolder. Each tree
 * item's data marks a folder (1) or a favourite (0). A click is hit-tested in OnNotify and handed
 * to OpenItem. OpenItem toggles folders and the root; for a favourite, UrlOfItem rebuilds the file
 * path from the item texts and reads its address.
 */
#include "FavoriteBar.h"

#include <shlobj.h>

#include "MainFrame.h"
#include "Resource.h"

namespace {

// The entry's name up to its last ".".
std::wstring ItemText(const std::wstring& name)
{
    // Only a dot after the first character counts: "News.url" gives "News", while ".hidden" and
    // "readme" stay whole.
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// Returns the index into the shell's system image list; flags adds SHGFI_OPENICON for the expanded
// icon. The result is not checked, so a failed lookup leaves iIcon at 0.
int SystemIcon(const std::wstring& path, UINT flags)
{
    SHFILEINFO info = {};
    ::SHGetFileInfo(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFavoriteBar, CDockablePane)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CFavoriteBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDockablePane::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The tree's starting size does not matter, because OnSize stretches it over the whole pane.
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_TRACKSELECT | TVS_INFOTIP | TVS_SHOWSELALWAYS | TVS_HASBUTTONS,
                       CRect(0, 0, 200, 200), this, IDC_FAVORITE_TREE))
        return -1;
    wchar_t folder[MAX_PATH] = {};
    // When the folder cannot be found, m_folder stays empty: the root is still inserted, but
    // nothing is filled under it.
    if (::SHGetSpecialFolderPath(nullptr, folder, CSIDL_FAVORITES, FALSE))
        m_folder = folder;
    SHFILEINFO info = {};
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list. The tree
    // then uses the same list whose indices SystemIcon returns.
    const auto images = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfo(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    m_tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    const HTREEITEM hRoot = m_tree.InsertItem(L"收藏夹", SystemIcon(m_folder, 0), SystemIcon(m_folder, SHGFI_OPENICON));
    if (!m_folder.empty())
        Fill(m_folder, hRoot);
    m_tree.Expand(hRoot, TVE_EXPAND);
    // Set only after the tree and its items exist; any early -1 return leaves it false.
    m_bCreated = true;
    return 0;
}

std::vector<FavoriteEntry> CFavoriteBar::ListFolder(const std::wstring& folder)
{
    std::vector<FavoriteEntry> entries;
    WIN32_FIND_DATA found;
    // The pattern lists every entry of the folder, including files of any kind.
    HANDLE search = ::FindFirstFile((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        FavoriteEntry entry;
        entry.name = found.cFileName;
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A reparse point is reported as a link, whether or not it is also a directory.
        entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(entry);
    } while (::FindNextFile(search, &found));
    ::FindClose(search);
    return entries;
}

void CFavoriteBar::Fill(const std::wstring& folder, HTREEITEM hRoot)
{
    std::vector<HTREEITEM> inserted;
    for (const FavoriteItem& item : WalkFavorites(folder, &CFavoriteBar::ListFolder)) {
        // item.parent is an index into the items already inserted, counted in walk order, with a
        // negative value meaning the root. A parent must therefore come before its children in the
        // walk, or the index runs past inserted.
        const HTREEITEM hParent = item.parent < 0 ? hRoot : inserted[static_cast<size_t>(item.parent)];
        const HTREEITEM hItem = m_tree.InsertItem(ItemText(item.name).c_str(), SystemIcon(item.path, 0),
                                                  SystemIcon(item.path, SHGFI_OPENICON), hParent);
        // This 0/1 mark is what UrlOfItem and OpenItem read to tell a favourite from a folder.
        m_tree.SetItemData(hItem, item.folder ? 1 : 0);
        inserted.push_back(hItem);
    }
}

void CFavoriteBar::OnSize(UINT nType, int cx, int cy)
{
    CDockablePane::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before the tree window exists, so the resize waits until it has a handle.
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(0, 0, cx, cy);
}

std::wstring CFavoriteBar::UrlOfItem(HTREEITEM hItem) const
{
    if (!hItem || m_tree.GetItemData(hItem) != 0 || hItem == m_tree.GetRootItem())
        return std::wstring();
    // The path from the item up to (not including) the root.
    std::wstring path;
    // Builds the path from the leaf upwards by prefixing each parent's text. For a favourite
    // "News" under folder "Daily", the path is "Daily\News" and the file is
    // <folder>\Daily\News.url. This works only because ItemText removed just the ".url" ending.
    for (HTREEITEM h = hItem; h && h != m_tree.GetRootItem(); h = m_tree.GetParentItem(h))
        path = std::wstring(m_tree.GetItemText(h)) + (path.empty() ? L"" : L"\\" + path);
    const std::wstring file = m_folder + L"\\" + path + L".url";
    wchar_t url[2048] = {};
    ::GetPrivateProfileString(L"InternetShortcut", L"URL", L"", url, 2048, file.c_str());
    return url;
}

void CFavoriteBar::OpenItem(HTREEITEM hItem)
{
    if (!hItem)
        return;
    // The root carries no item data, so it needs its own test to be treated as a folder.
    if (hItem == m_tree.GetRootItem() || m_tree.GetItemData(hItem) != 0) {
        m_tree.Expand(hItem, TVE_TOGGLE);
        return;
    }
    const std::wstring url = UrlOfItem(hItem);
    if (!url.empty())
        m_pFrame->OpenInNewPage(url);
}

BOOL CFavoriteBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader->idFrom == IDC_FAVORITE_TREE && pHeader->code == NM_CLICK) {
        // NM_CLICK carries no point, so the position comes from the message that caused the click.
        // It is sign-extended as a short, so positions left of or above the primary monitor stay
        // correct.
        const DWORD pos = ::GetMessagePos();
        CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
        m_tree.ScreenToClient(&point);
        OpenItem(m_tree.HitTest(point));
        *pResult = 0;
        return TRUE;
    }
    // Notifications from any other control, and any other code from the tree, go to the base pane.
    return CDockablePane::OnNotify(wParam, lParam, pResult);
}
