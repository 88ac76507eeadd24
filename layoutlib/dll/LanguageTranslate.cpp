// CLanguage's translation of windows, menus, property sheets and strings:
// the walks are the window-free ones of FxWindowAccess.h and FxMenuAccess.h,
// run here over Win32 windows and menus.
#include "Language.h"

#include "FxMenuAccess.h"
#include "FxWindowAccess.h"
#include "MenuTemplate.h"
#include "Translator.h"

namespace {

constexpr int kCaptionChars = 1024;  // window and menu texts are read up to this length

// A pointer whose high bits are zero is a MAKEINTRESOURCE identifier. E.g. MAKEINTRESOURCE(101)
// becomes FxName::Of(101u), and any other pointer is taken as a string.
FxName NameOf(const wchar_t* name)
{
    if (IS_INTRESOURCE(name))
        return FxName::Of(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    return FxName::Of(name);
}

void SetDirection(HWND window, bool rtl)
{
    // Mirroring and right-to-left reading are set or cleared together. The style is written only
    // when it changes, and bitmaps keep their orientation under the right-to-left layout.
    const LONG_PTR both = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
    LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    LONG_PTR wanted = rtl ? (style | both) : (style & ~both);
    if (wanted != style)
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
    if (HDC dc = ::GetDC(window)) {
        ::SetLayout(dc, rtl ? (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED) : 0);
        ::ReleaseDC(window, dc);
    }
}

// Adapter giving the window-free dialog walk its Win32 window operations; each void* it receives
// is an HWND.
class WinWindowAccess : public FxWindowAccess {
public:
    explicit WinWindowAccess(HWND dialog) : m_dialog(dialog) {}

    // The dialog being translated is the top of the walk: its caption is
    // key "0" also when it is a page inside a sheet.
    bool HasParent(void* window) override { return window != m_dialog && ::GetParent(Wnd(window)) != nullptr; }
    unsigned ControlId(void* window) override { return static_cast<unsigned>(::GetDlgCtrlID(Wnd(window))); }
    void* FirstChild(void* window) override { return ::GetWindow(Wnd(window), GW_CHILD); }
    void* NextSibling(void* window) override { return ::GetWindow(Wnd(window), GW_HWNDNEXT); }
    std::wstring GetText(void* window) override
    {
        // The buffer is one character longer than kCaptionChars, so up to kCaptionChars are read.
        // A zero or negative count gives an empty text.
        wchar_t text[kCaptionChars + 1] = {};
        int n = ::GetWindowTextW(Wnd(window), text, kCaptionChars + 1);
        return std::wstring(text, n > 0 ? static_cast<size_t>(n) : 0);
    }
    void SetText(void* window, const std::wstring& text) override { ::SetWindowTextW(Wnd(window), text.c_str()); }
    void SetDirection(void* window, bool rtl) override { ::SetDirection(Wnd(window), rtl); }
    void ApplyFont(void* window) override
    {
        wchar_t className[64] = {};
        ::GetClassNameW(Wnd(window), className, 64);
        // List views and tree views get the list/tree font and every other control gets the main
        // font. With no font the control keeps its own. FALSE asks for no immediate redraw.
        bool listOrTree = wcscmp(className, L"SysListView32") == 0 || wcscmp(className, L"SysTreeView32") == 0;
        HFONT font = listOrTree ? CLanguage::m_hListTreeFont : CLanguage::m_hFont;
        if (font)
            ::SendMessageW(Wnd(window), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

private:
    static HWND Wnd(void* window) { return static_cast<HWND>(window); }
    HWND m_dialog;
};

// Adapter giving the window-free menu walks their Win32 menu operations; each void* it receives is
// an HMENU.
class WinMenuAccess : public FxMenuAccess {
public:
    int ItemCount(void* menu) override { return ::GetMenuItemCount(Menu(menu)); }
    void* SubMenu(void* menu, int position) override { return ::GetSubMenu(Menu(menu), position); }
    unsigned ItemId(void* menu, int position) override { return ::GetMenuItemID(Menu(menu), position); }
    unsigned long ItemState(void* menu, int position) override
    {
        return ::GetMenuState(Menu(menu), static_cast<UINT>(position), MF_BYPOSITION);
    }
    void ApplyState(void* menu, int position, bool checked, bool greyed, bool disabled) override
    {
        UINT at = static_cast<UINT>(position);
        ::CheckMenuItem(Menu(menu), at, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
        ::EnableMenuItem(Menu(menu), at, MF_BYPOSITION | (greyed ? MF_GRAYED : disabled ? MF_DISABLED : MF_ENABLED));
    }
    void SetText(void* menu, int position, const std::wstring& text) override
    {
        SetMenuString(Menu(menu), static_cast<UINT>(position), text.c_str(), TRUE);
    }

    // The item's string; an owner-drawn item's data is brought up to date
    // through the application's callback.
    static int SetMenuString(HMENU menu, UINT item, const wchar_t* text, BOOL byPosition)
    {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t*>(text);
        // The text is always set first. Without a callback, that result is returned.
        int result = ::SetMenuItemInfoW(menu, item, byPosition, &info);
        if (!CLanguage::m_pFuncODItemData)
            return result;
        MENUITEMINFOW data = {};
        data.cbSize = sizeof(data);
        data.fMask = MIIM_DATA;
        if (!::GetMenuItemInfoW(menu, item, byPosition, &data))
            return 0;
        // The callback gets the item's data and its new text. Only a nonzero answer writes the
        // data back, and a failure returns 0 although the text is already set.
        if (!CLanguage::m_pFuncODItemData(static_cast<unsigned long>(data.dwItemData), text))
            return 0;
        return ::SetMenuItemInfoW(menu, item, byPosition, &data);
    }

private:
    static HMENU Menu(void* menu) { return static_cast<HMENU>(menu); }
};

void CallMenuFont(HMENU menu, LOGFONTW& font, int depth)
{
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Items with identifier 0 and no submenu are skipped. The callback is called with the
        // containing menu once for every other item, and recursion stops below depth 16.
        if (::GetMenuItemID(menu, i) == 0 && !::GetSubMenu(menu, i))
            continue;
        CLanguage::m_pFuncMenuSetFont(menu, &font);
        if (HMENU sub = ::GetSubMenu(menu, i); sub && depth < 16)
            CallMenuFont(sub, font, depth + 1);
    }
}

// Gives the menu the texts of the menu resource name of the program.
void UpdateMenuFromResource(HMENU menu, const wchar_t* name)
{
    // The resource comes from the program's instance, not from a registered module.
    HRSRC found = ::FindResourceW(CLanguage::m_hInst, name, MAKEINTRESOURCEW(4) /* RT_MENU */);
    HGLOBAL loaded = found ? ::LoadResource(CLanguage::m_hInst, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return;
    DWORD size = ::SizeofResource(CLanguage::m_hInst, found);
    FxWalkMenuTemplate(static_cast<const uint8_t*>(data), size, [menu](const FxMenuText& item) {
        // Command items are found by command identifier across the whole menu. Popup items are
        // reached by following levelPath positions down from the top menu and are then set by
        // position. A missing level skips the item.
        if (!item.popup) {
            WinMenuAccess::SetMenuString(menu, item.commandId, item.text.c_str(), FALSE);
            return;
        }
        HMENU level = menu;
        for (unsigned position : item.levelPath) {
            level = level ? ::GetSubMenu(level, static_cast<int>(position)) : nullptr;
        }
        if (level)
            WinMenuAccess::SetMenuString(level, item.position, item.text.c_str(), TRUE);
    });
}

}  // namespace

const wchar_t* CLanguage::TranslateText(const wchar_t* key, const wchar_t* defaultText, const wchar_t* module)
{
    std::wstring text;
    // When no translation is found, defaultText is returned as given, not copied into the shared
    // buffer.
    if (!FxTranslatorState().TranslateText(key, module, text))
        return defaultText;
    return Result(text);
}

const wchar_t* CLanguage::TranslateTextEx(const wchar_t* key, const wchar_t* defaultText, const wchar_t* module)
{
    std::wstring text;
    if (!FxTranslatorState().TranslateTextEx(key, module, text))
        return defaultText;
    return Result(text);
}

const wchar_t* CLanguage::TranslateString(unsigned id, const wchar_t* module)
{
    auto load = [](void* handle, unsigned stringId, std::wstring& text) {
        // Strings come from the module's handle, else the program's instance, else the process's
        // own module.
        HINSTANCE from = handle ? static_cast<HINSTANCE>(handle) : m_hInst ? m_hInst : ::GetModuleHandleW(nullptr);
        const wchar_t* resource = nullptr;
        // A buffer length of 0 makes LoadStringW return a pointer to the read-only resource text
        // and its length without a terminator, so the text is copied by count.
        int n = ::LoadStringW(from, stringId, reinterpret_cast<wchar_t*>(&resource), 0);
        if (n <= 0 || !resource)
            return false;
        text.assign(resource, static_cast<size_t>(n));
        return true;
    };
    std::wstring text;
    // Null comes back when neither the translation nor the string table yields a text.
    if (!FxTranslatorState().TranslateString(id, module, load, text))
        return nullptr;
    return Result(text);
}

void CLanguage::TranslateDialog(HWND dialog, const wchar_t* name, const wchar_t* module)
{
    WinWindowAccess access(dialog);
    FxTranslateDialog(access, dialog, FxTranslatorState(), NameOf(name), module, IsLayoutLToR() == 0);
}

void CLanguage::TranslateMenu(HMENU menu, const wchar_t* name, const wchar_t* module)
{
    if (!menu)
        return;
    CTranslator& translator = FxTranslatorState();
    // Without a loaded translation file, the menu is given its resource texts back instead.
    if (!translator.FileLoaded()) {
        UpdateMenuFromResource(menu, name);
        return;
    }
    std::wstring section;
    // A menu whose section cannot be found keeps its texts.
    if (!translator.SectionFor(NameOf(name).Section(), module, section))
        return;
    WinMenuAccess access;
    FxTranslateMenu(access, menu, translator, section);
    LOGFONTW font;
    // The font callback runs only when one is set and a language font exists.
    if (m_pFuncMenuSetFont && GetLanguageLogFont(font))
        CallMenuFont(menu, font, 0);
}

// The module argument is not used. The sheet and its tab control get the direction and the main
// font, each tab's text is replaced by the translation NewTabText finds for its current text, and
// the page that was active is activated again.
void CLanguage::TranslatePropertySheet(CPropertySheet* sheet, const wchar_t*)
{
    if (!sheet || !sheet->m_hWnd)
        return;
    const bool rtl = IsLayoutLToR() == 0;
    SetDirection(sheet->m_hWnd, rtl);
    if (m_hFont)
        ::SendMessageW(sheet->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    CTabCtrl* tab = sheet->GetTabControl();
    if (!tab || !tab->m_hWnd)
        return;
    if (m_hFont)
        ::SendMessageW(tab->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    const int active = sheet->GetActiveIndex();
    CTranslator& translator = FxTranslatorState();
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        sheet->SetActivePage(i);  // every page's window exists from now on
        wchar_t text[kFxPathChars] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = kFxPathChars;
        if (!tab->GetItem(i, &item))
            continue;
        std::wstring found;
        if (translator.NewTabText(text, found)) {
            item.pszText = const_cast<wchar_t*>(found.c_str());
            tab->SetItem(i, &item);
        }
    }
    if (active >= 0)
        sheet->SetActivePage(active);
    // The tab control's direction is set only after all tab texts have been handled.
    SetDirection(tab->m_hWnd, rtl);
}

int CLanguage::SaveMenuStatus(CMenu* menu)
{
    if (!menu || !menu->m_hMenu)
        return 0;
    WinMenuAccess access;
    // Save and Restore share m_menuStatusArray, so a Restore applies what the last Save stored,
    // and it should be given a menu of the same shape.
    return FxSaveMenuStatus(access, menu->m_hMenu, m_menuStatusArray);
}

int CLanguage::RestoreMenuStatus(CMenu* menu)
{
    if (!menu || !menu->m_hMenu)
        return 0;
    WinMenuAccess access;
    return FxRestoreMenuStatus(access, menu->m_hMenu, m_menuStatusArray);
}
