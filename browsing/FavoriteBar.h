// The favourites pane: the user's Favorites folder as a tree; a click on a
// favourite opens it in a new page.
#pragma once
#include <afxwin.h>
#include <afx/DockablePane.h>

#include <string>
#include <vector>

#include "FavoriteWalk.h"
#include "TreeCtrlEx.h"

class CMainFrame;

class CFavoriteBar : public CDockablePane {
public:
    explicit CFavoriteBar(CMainFrame* pFrame) : m_pFrame(pFrame) {}

    CTreeCtrlEx& GetTree() { return m_tree; }
    const std::wstring& GetFolder() const { return m_folder; }
    // The address of a favourite item, or empty for a folder or an unreadable file.
    std::wstring UrlOfItem(HTREEITEM hItem) const;
    // What a click on item does: a folder opens or closes, a favourite opens.
    void OpenItem(HTREEITEM hItem);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    static std::vector<FavoriteEntry> ListFolder(const std::wstring& folder);
    void Fill(const std::wstring& folder, HTREEITEM hRoot);

    CMainFrame* m_pFrame;
    CTreeCtrlEx m_tree;
    std::wstring m_folder;
    bool m_bCreated = false;
};
