// CRichEditCtrl: the rich edit 2.0 control ("RichEdit20W"; AfxInitRichEdit2
// loads it). Each member is the control's message.
#pragma once
#include <afx/Wnd.h>

#include <richedit.h>
#include <richole.h>

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)

public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Each format call sets cbSize to the size of the structure it is given:
    // CHARFORMAT (the size of the formats a peer sends) or CHARFORMAT2.
    BOOL SetDefaultCharFormat(CHARFORMAT& cf) { return SetFormat(SCF_DEFAULT, cf, sizeof(cf)); }
    BOOL SetDefaultCharFormat(CHARFORMAT2W& cf) { return SetFormat(SCF_DEFAULT, cf, sizeof(cf)); }
    BOOL SetSelectionCharFormat(CHARFORMAT& cf) { return SetFormat(SCF_SELECTION, cf, sizeof(cf)); }
    BOOL SetSelectionCharFormat(CHARFORMAT2W& cf) { return SetFormat(SCF_SELECTION, cf, sizeof(cf)); }
    BOOL SetWordCharFormat(CHARFORMAT& cf) { return SetFormat(SCF_SELECTION | SCF_WORD, cf, sizeof(cf)); }
    BOOL SetWordCharFormat(CHARFORMAT2W& cf) { return SetFormat(SCF_SELECTION | SCF_WORD, cf, sizeof(cf)); }
    // The mask tells which members hold one value (for a selection, over all
    // of it).
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const { return GetFormat(SCF_DEFAULT, cf, sizeof(cf)); }
    DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const { return GetFormat(SCF_DEFAULT, cf, sizeof(cf)); }
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const { return GetFormat(SCF_SELECTION, cf, sizeof(cf)); }
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const { return GetFormat(SCF_SELECTION, cf, sizeof(cf)); }
    BOOL SetParaFormat(PARAFORMAT2& pf) { pf.cbSize = sizeof(pf); return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf))); }
    DWORD SetEventMask(DWORD dwEventMask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask))); }
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
    // bSysColor: the window colour; otherwise cr. Returns the colour before.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) { return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(bSysColor), static_cast<LPARAM>(cr))); }
    void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
    long GetLimitText() const { return static_cast<long>(SendMessage(EM_GETLIMITTEXT)); }
    void SetSel(long nStartChar, long nEndChar);
    void GetSel(long& nStartChar, long& nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) { SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText)); }
    CString GetSelText() const;
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    int LineIndex(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine))); }
    // The length of the line that holds character nLine (-1: the lines of the
    // selection, less the selected characters).
    int LineLength(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(nLine))); }
    int LineFromChar(long nIndex) const { return static_cast<int>(SendMessage(EM_EXLINEFROMCHAR, 0, nIndex)); }
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines); }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    // The length measured as dwFlags asks; GTL_DEFAULT counts character
    // positions (a paragraph end is one), the unit of SetSel.
    long GetTextLengthEx(DWORD dwFlags = GTL_DEFAULT, UINT uCodePage = 1200) const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly))); }
    void HideSelection(BOOL bHide, BOOL bPerm) { SendMessage(EM_HIDESELECTION, static_cast<WPARAM>(bHide), bPerm); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    // The control's OLE interface (objects such as pictures in the text);
    // the caller releases it.
    IRichEditOle* GetIRichEditOle() const;
    BOOL SetOLECallback(IRichEditOleCallback* pCallback) { return static_cast<BOOL>(SendMessage(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(pCallback))); }
    long StreamIn(int nFormat, EDITSTREAM& es) { return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es))); }
    long StreamOut(int nFormat, EDITSTREAM& es) { return static_cast<long>(SendMessage(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es))); }

private:
    BOOL SetFormat(WPARAM which, CHARFORMATW& cf, UINT cbSize);
    DWORD GetFormat(WPARAM which, CHARFORMATW& cf, UINT cbSize) const;
};
