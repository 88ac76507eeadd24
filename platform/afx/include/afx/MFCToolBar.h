// The feature pack's tool bar: the common tool-bar control loaded as
// CToolBar loads it, with one button object per button (GetButton) that
// hides and shows its button, and buttons replaced by other kinds: a combo
// box button turns its button into a placeholder of its width and holds a
// combo box over it. A selection change in such a combo box reaches the
// frame as the button's command. Its background is the visual manager's
// (VisualManager.h).
#pragma once
#include <afx/StdControls.h>
#include <afx/ToolBar.h>

#include <memory>
#include <vector>

class CMFCToolBar;

// One button of a feature-pack tool bar.
class CMFCToolBarButton : public CObject {
    DECLARE_DYNCREATE(CMFCToolBarButton)

public:
    CMFCToolBarButton() = default;
    CMFCToolBarButton(UINT uiID, int iImage, LPCTSTR lpszText = nullptr);
    // Copies what the button was made with (ReplaceButton copies the button
    // it is given into a new object of the same run-time class).
    virtual void CopyFrom(const CMFCToolBarButton& src);

    void SetVisible(BOOL bShow = TRUE);
    BOOL IsVisible() const;
    // The button's rectangle in the tool bar's client coordinates.
    CRect Rect() const;
    CMFCToolBar* GetParentToolbar() const { return m_pToolBar; }

    UINT m_nID = 0;
    int m_iImage = -1;
    CString m_strText;

protected:
    friend class CMFCToolBar;
    // Called when the button takes its place in the tool bar (after ReplaceButton).
    virtual void OnPlaced() {}
    // Called when the tool bar moved its buttons: controls follow their placeholder.
    virtual void OnMove() {}
    int Index() const;

    CMFCToolBar* m_pToolBar = nullptr;
};

// A combo box in the place of a button.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton {
    DECLARE_DYNCREATE(CMFCToolBarComboBoxButton)

public:
    CMFCToolBarComboBoxButton() = default;
    CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0);
    ~CMFCToolBarComboBoxButton() override;
    void CopyFrom(const CMFCToolBarButton& src) override;

    // Makes the combo box (child pWndParent, id m_nID) over rect, whose
    // height is the drop-down height. A button with a combo box of its own
    // class returns a new object of it; the button deletes it.
    virtual CComboBox* CreateCombo(CWnd* pWndParent, const CRect& rect);

    CComboBox* GetComboBox() const { return m_pWndCombo; }
    void SetDropDownHeight(int nHeight);
    int GetDropDownHeight() const { return m_nDropDownHeight; }
    INT_PTR AddItem(LPCTSTR lpszItem, DWORD_PTR dwData = 0);
    // Selects entry iIndex; with bNotify the frame gets the command as from the user.
    BOOL SelectItem(int iIndex, BOOL bNotify = TRUE);
    int GetCurSel() const;
    DWORD_PTR GetItemData(int iIndex = -1) const;
    int GetWidth() const { return m_iWidth; }

    enum { defaultWidth = 150, defaultDropDownHeight = 150 };

protected:
    void OnPlaced() override;
    void OnMove() override;

    DWORD m_dwStyle = CBS_DROPDOWNLIST;
    int m_iWidth = defaultWidth;
    int m_nDropDownHeight = defaultDropDownHeight;
    CComboBox* m_pWndCombo = nullptr;
};

class CMFCToolBar : public CToolBar {
    DECLARE_DYNAMIC(CMFCToolBar)

public:
    CMFCToolBar();
    ~CMFCToolBar() override;

    BOOL LoadToolBar(UINT uiResID, UINT uiColdResID = 0, UINT uiMenuResID = 0, BOOL bLocked = FALSE,
                     UINT uiDisabledResID = 0, UINT uiMenuDisabledResID = 0, UINT uiHotResID = 0);
    int GetCount() const { return CToolBar::GetCount(); }
    BOOL RemoveButton(int iIndex);

    // The object of the button at iIndex (nullptr out of range).
    CMFCToolBarButton* GetButton(int iIndex);
    // Replaces every button with command uiCmd (the first only, unless bAll)
    // by a copy of button; returns how many were replaced.
    int ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll = FALSE);
    // Places the controls of replaced buttons over their placeholders again
    // (after buttons were hidden, shown or replaced).
    void AdjustLayout();
    // The first combo box button with command uiCmd in any tool bar of this thread.
    static CMFCToolBarComboBoxButton* GetComboByCmd(UINT uiCmd);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    friend class CMFCToolBarButton;
    void SyncButtons();
    std::vector<std::unique_ptr<CMFCToolBarButton>> m_buttons;
};
