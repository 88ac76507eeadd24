// CLanguage: selecting the language, its fonts and direction, and telling
// the windows. The window-free rules (which files, which checks, which font
// entry) are CLanguageFiles'; this side writes the selection back with the
// profile functions, creates the fonts and posts the change message.
#include "Language.h"

#include "FxDebug.h"
#include "Translator.h"

#include <cwchar>

namespace {

// The exported stores and the selection state over them, made on first use
// so that every static of the library that reaches them finds them made.
struct LanguageState {
    CCfgData iniData;
    CCfgData lngData;
    CLanguageFiles files{iniData, lngData};
};

LanguageState& State()
{
    // Constructed on the first call to State(), not at load time. The stores and the selection
    // state therefore exist before any other static of the library that reaches them, whatever
    // order the sources are initialised in. Members are built in declaration order, so iniData and
    // lngData are made before files, which is given references to both.
    static LanguageState state;
    return state;
}

}  // namespace

CLanguageFiles& FxLanguageFiles()
{
    return State().files;
}

CTranslator& FxTranslatorState()
{
    // Made on the first call, after FxLanguageFiles() has built the language files it is bound to,
    // and shared by every later call.
    static CTranslator translator(FxLanguageFiles());
    return translator;
}

// These references are bound while statics are initialised, through State() and
// FxTranslatorState(). Every exported view therefore points into the one shared state, even when
// another source's static reaches CLanguage first.
CCfgData& CLanguage::m_iniData = State().iniData;
CCfgData& CLanguage::m_lngData = State().lngData;
wchar_t CLanguage::m_tzAppPath[kFxPathChars];
wchar_t CLanguage::m_tzDirName[kFxPathChars];
wchar_t CLanguage::m_tzFileDir[kFxPathChars];
wchar_t CLanguage::m_tzFileName[kFxPathChars];
wchar_t CLanguage::m_tzIniFilePath[kFxPathChars];
wchar_t CLanguage::m_tzText[kFxPathChars];
HINSTANCE CLanguage::m_hInst = nullptr;
const std::map<std::wstring, void*>& CLanguage::m_libMap = FxTranslatorState().Modules();
const std::vector<LANGUAGE_PROPERTY>& CLanguage::m_languageArray = FxLanguageFiles().m_languageArray;
const std::map<std::wstring, std::wstring>& CLanguage::m_mapResourceCaption = FxTranslatorState().ResourceCaptions();
HFONT CLanguage::m_hFont = nullptr;
HFONT CLanguage::m_hListTreeFont = nullptr;
int CLanguage::m_bLayoutLToR = 1;
int CLanguage::m_bSendMsg = 1;
std::vector<unsigned long> CLanguage::m_menuStatusArray;
CLanguage::ODItemDataFunc CLanguage::m_pFuncODItemData = nullptr;
CLanguage::MenuSetFontFunc CLanguage::m_pFuncMenuSetFont = nullptr;
unsigned long CLanguage::m_lcidNeedToCheck = 0;
int CLanguage::m_bInstalledLCID = 0;
// The number comes from the name, so every process that registers the same name gets the same
// message number; this is what lets the broadcast reach the suite's other programs.
UINT CLanguage::WM_LANGUAGECHANGED = ::RegisterWindowMessageW(L"LanguageChangedMessage");
unsigned CLanguage::m_uLang = 33216;
unsigned CLanguage::m_uMax = 33226;
CFxLayoutManager* CLanguage::m_pLayoutMgr = nullptr;

namespace {

// Copies at most kFxPathChars - 1 characters and always ends the buffer with a terminator. A text
// longer than the buffer is cut, never overrun.
void CopyCut(wchar_t* buffer, const std::wstring& text)
{
    size_t n = text.size() < kFxPathChars - 1 ? text.size() : kFxPathChars - 1;
    wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
}

// CreateTranslationFont may store the stock GUI font in m_hFont. That font was not created here,
// so Destroy uses this test to leave it alone.
bool IsStockFont(HFONT font)
{
    return font == static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

// Runs after each CLanguageFiles call that may change a path, so the exported C buffers mirror the
// std::wstring state, cut to buffer size.
void CLanguage::SyncBuffers()
{
    CLanguageFiles& files = FxLanguageFiles();
    CopyCut(m_tzAppPath, files.m_appPath);
    CopyCut(m_tzDirName, files.m_dirName);
    CopyCut(m_tzFileDir, files.m_fileDir);
    CopyCut(m_tzFileName, files.m_fileName);
    CopyCut(m_tzIniFilePath, files.m_iniFilePath);
}

// The returned pointer stays valid only until the next call that goes through Result, because
// every such call writes into the same m_tzText.
const wchar_t* CLanguage::Result(const std::wstring& text)
{
    CopyCut(m_tzText, text);
    return m_tzText;
}

unsigned short CLanguage::Initialize(const wchar_t* moduleName, int bSendMsg, HINSTANCE hInst)
{
    // A module registration returns at once and leaves the program's state alone. A name with a
    // null handle falls through and becomes the program's sub-folder under Languages.
    if (moduleName && *moduleName && hInst) {
        FxTranslatorState().RegisterModule(moduleName, hInst);
        return 1;
    }
    // Stored before the Set call below, so the first selection already broadcasts when bSendMsg is
    // 1.
    m_bSendMsg = bSendMsg;
    m_hInst = ::GetModuleHandleW(nullptr);
    InlineHookFindPopupMenuFromID();

    wchar_t exe[MAX_PATH * 2] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    std::wstring appPath(exe, n);
    // Keeps the path up to and including its last backslash, e.g. "C:\App\prog.exe" becomes
    // "C:\App\". With no backslash, npos + 1 wraps to 0 and the path becomes empty.
    appPath.resize(appPath.find_last_of(L'\\') + 1);
    std::wstring dirName = moduleName ? moduleName : L"";
    // Fails with 0 when the program path leaves fewer than 30 characters of room, or the
    // sub-folder name fills half a buffer or more. It also fails when the name contains "..", ":",
    // "/" or "\", which keeps it a single folder directly under Languages.
    if (appPath.size() + 30 >= kFxPathChars || dirName.size() >= kFxPathChars / 2 ||
        dirName.find(L"..") != std::wstring::npos || dirName.find_first_of(L":/\\") != std::wstring::npos) {
        FxDebugLine(appPath + dirName, 0, "program folder or sub-folder name unusable for the language files");
        return 0;
    }

    // The library writes the selection back into the file: a read-only
    // attribute would make every switch forget itself.
    std::wstring iniPath = appPath + L"Languages\\Language.ini";
    DWORD attributes = ::GetFileAttributesW(iniPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(iniPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);

    CLanguageFiles& files = FxLanguageFiles();
    // The current direction goes in before loading, and Set reads the possibly changed value back
    // out after switching.
    files.m_layoutLToR = m_bLayoutLToR;
    std::wstring selected = files.LoadSelectionFile(appPath, dirName);
    // Languages are searched in "Languages", or in "Languages\<name>" when a sub-folder name was
    // given.
    files.SearchLanguages(dirName.empty() ? std::wstring(L"Languages") : L"Languages\\" + dirName);
    SyncBuffers();
    // With no selection in Language.ini, the buffers are still filled but no language is set and 0
    // comes back.
    if (selected.empty())
        return 0;
    return Set(nullptr, selected.c_str()) ? 1 : 0;
}

// The menu argument is not used. Failed returns 0 and AlreadySelected returns 1, both without
// writing the file, rebuilding fonts or sending the message. Only a real switch saves the name
// under [Main] Language, rebuilds both fonts, takes the new direction and broadcasts.
int CLanguage::Set(HMENU, const wchar_t* language)
{
    CLanguageFiles& files = FxLanguageFiles();
    files.m_layoutLToR = m_bLayoutLToR;
    FxSwitch result = files.Set(language);
    // Synced before the result is examined, so the buffers match the library's state even after a
    // failed switch.
    SyncBuffers();
    if (result == FxSwitch::Failed)
        return 0;
    if (result == FxSwitch::AlreadySelected)
        return 1;
    std::wstring iniPath = files.m_appPath + L"Languages\\Language.ini";
    ::WritePrivateProfileStringW(L"Main", L"Language", language, iniPath.c_str());
    // The fonts are rebuilt before the message is posted, so windows that react to it already find
    // the new fonts.
    CreateTranslationFont();
    m_bLayoutLToR = files.m_layoutLToR;
    // Only the value 1 broadcasts; any other nonzero bSendMsg given to Initialize keeps the change
    // silent.
    if (m_bSendMsg == 1)
        NotifyLanguageChanged();
    return 1;
}

int CLanguage::Reload()
{
    // An empty name from the reload means nothing is selected, and 0 comes back without calling
    // Set.
    std::wstring selected = FxLanguageFiles().Reload();
    SyncBuffers();
    if (selected.empty())
        return 0;
    return Set(nullptr, selected.c_str());
}

// Deletes only fonts created by CreateTranslationFont and then clears both handles. Afterwards
// GetLanguageLogFont returns 0 until new fonts are made.
void CLanguage::Destroy()
{
    if (m_hFont && !IsStockFont(m_hFont))
        ::DeleteObject(m_hFont);
    if (m_hListTreeFont && !IsStockFont(m_hListTreeFont))
        ::DeleteObject(m_hListTreeFont);
    m_hFont = nullptr;
    m_hListTreeFont = nullptr;
}

int CLanguage::CreateTranslationFont()
{
    // The font entry is chosen from the primary screen's width in pixels.
    FxFontChoice choice = FxLanguageFiles().ChooseTranslationFont(::GetSystemMetrics(SM_CXSCREEN));
    Destroy();
    // With no usable entry, m_hFont falls back to the stock GUI font, the list/tree font stays
    // null and 0 is returned.
    if (!choice.usable) {
        m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        return 0;
    }
    // 96 is used when no display context can be made; otherwise the display's vertical pixels per
    // inch decide the heights.
    int dpi = 96;
    if (HDC ic = ::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr)) {
        dpi = ::GetDeviceCaps(ic, LOGPIXELSY);
        ::DeleteDC(ic);
    }
    LOGFONTW font = {};
    wcscpy(font.lfFaceName, L"MS Shell Dlg");
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = FxFontHeightFor(choice.pointSize, dpi);
    m_hFont = ::CreateFontIndirectW(&font);
    // Both fonts share the face and character set and differ only in height. 1 comes back only
    // when both were created.
    font.lfHeight = FxFontHeightFor(choice.listTreePointSize, dpi);
    m_hListTreeFont = ::CreateFontIndirectW(&font);
    return m_hFont && m_hListTreeFont ? 1 : 0;
}

const wchar_t* CLanguage::GetLanguageDisplay()
{
    return Result(FxLanguageFiles().GetLanguageDisplay());
}

const wchar_t* CLanguage::GetLanguageInIniFile()
{
    return Result(FxLanguageFiles().GetLanguageInIniFile());
}

int CLanguage::GetLanguageList(FxStringList& names)
{
    return FxLanguageFiles().GetLanguageList(names);
}

int CLanguage::GetLanguageList(CArray<CString>& names)
{
    // This overload reads the key names of section "Path" straight from the ini store, not through
    // CLanguageFiles.
    return m_iniData.GetKeys(L"Path", names);
}

void CLanguage::GetList(std::vector<LANGUAGE_PROPERTY>& list)
{
    list = FxLanguageFiles().m_languageArray;
}

void CLanguage::GetList(CArray<LANGUAGE_PROPERTY>& list)
{
    // The list is emptied first, so it ends holding exactly the installed languages, in the same
    // order.
    list.RemoveAll();
    for (const auto& language : FxLanguageFiles().m_languageArray)
        list.Add(language);
}

int CLanguage::GetLanguage(unsigned short langId, LANGUAGE_PROPERTY& out)
{
    return FxLanguageFiles().GetLanguage(langId, out);
}

int CLanguage::RegionExisted(const wchar_t* language)
{
    if (!language)
        return 0;
    // A name with no known identifier gives 0 without enumerating locales.
    unsigned long id = FxLanguageFiles().LanguageIdOf(language);
    return id ? IsSystemInstalled(id) : 0;
}

// Locale strings arrive as hexadecimal identifiers and are parsed in base 16. Returning FALSE on
// the first match stops the enumeration. Because the callback receives no user data, the result
// travels through the two statics.
BOOL CALLBACK CLanguage::EnumLocalesProc(LPWSTR localeText)
{
    if (localeText && wcstoul(localeText, nullptr, 16) == m_lcidNeedToCheck) {
        m_bInstalledLCID = 1;
        return FALSE;
    }
    return TRUE;
}

int CLanguage::IsSystemInstalled(unsigned long lcid)
{
    // The flag is cleared before enumerating, so a hit from an earlier check cannot carry over.
    m_lcidNeedToCheck = lcid;
    m_bInstalledLCID = 0;
    ::EnumSystemLocalesW(EnumLocalesProc, LCID_INSTALLED);
    return m_bInstalledLCID;
}

int CLanguage::IsLayoutLToR()
{
    return m_bLayoutLToR;
}

int CLanguage::GetLanguageLogFont(LOGFONTW& font)
{
    if (!m_hFont)
        return 0;
    // Also fills the structure when m_hFont holds the stock fallback font.
    return ::GetObjectW(m_hFont, sizeof(font), &font) ? 1 : 0;
}

unsigned CLanguage::GetLogFontSize(const wchar_t*)
{
    // The name argument is not used; the size depends only on the screen width.
    return FxLanguageFiles().GetLogFontSize(::GetSystemMetrics(SM_CXSCREEN));
}

int CLanguage::IsWithTip()
{
    return FxLanguageFiles().IsWithTip() ? 1 : 0;
}

const wchar_t* CLanguage::GetFileDir()
{
    // Returns the buffer filled by SyncBuffers, not the shared result buffer, so later
    // translations do not overwrite it.
    return m_tzFileDir;
}

const wchar_t* CLanguage::GetDefaultImagesDir()
{
    return Result(FxLanguageFiles().DefaultImagesDir());
}

const wchar_t* CLanguage::GetImagesDir()
{
    std::wstring dir = FxLanguageFiles().ImagesDirPath();
    if (dir.empty() || dir.size() >= kFxPathChars)
        return Result(L"");
    // Every folder above the pictures' folder is made when missing.
    bool made = true;
    // Scanning starts after the program path, so only folders below it are created. Each backslash
    // that is not the last character gives a prefix to create. E.g. app "C:\App\" and dir
    // "C:\App\Lng\pics": pos starts at 7, the backslash at 10 creates "C:\App\Lng", and "pics"
    // itself is not created here.
    for (size_t pos = m_tzAppPath[0] ? wcslen(m_tzAppPath) : 0; pos < dir.size(); ++pos) {
        if (dir[pos] != L'\\' || pos + 1 == dir.size())
            continue;
        std::wstring above = dir.substr(0, pos);
        if (!::CreateDirectoryW(above.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            made = false;
    }
    DWORD attributes = ::GetFileAttributesW(dir.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // An empty string comes back only when some creation failed and the folder is still not there;
    // an existing folder is accepted even after a failed creation.
    if (!made && !exists)
        return Result(L"");
    return Result(dir);
}

void CLanguage::SetModToTheTools(unsigned long mode)
{
    // Before Initialize has set the ini path nothing is written; GetModToTheTools returns -1 in
    // that case and when the key is missing.
    if (!m_tzIniFilePath[0])
        return;
    wchar_t text[16];
    swprintf(text, 16, L"%d", static_cast<int>(mode));
    ::WritePrivateProfileStringW(L"FloatmodForTools", L"Floatmod", text, m_tzIniFilePath);
}

int CLanguage::GetModToTheTools()
{
    if (!m_tzIniFilePath[0])
        return -1;
    wchar_t text[32] = {};
    ::GetPrivateProfileStringW(L"FloatmodForTools", L"Floatmod", L"-1", text, 32, m_tzIniFilePath);
    return static_cast<int>(CCfgStore::ReadNumber(text));
}

void CLanguage::ScreenToWndClient(HWND window, RECT* rect)
{
    if (!window || !rect)
        return;
    const LONG width = rect->right - rect->left;
    POINT topLeft = {rect->left, rect->top};
    POINT bottomRight = {rect->right, rect->bottom};
    // For a mirrored window the rectangle's x is worked out by hand and its width is kept. E.g. a
    // window rect of 100..520 (420 wide), client right 400 and rect left 150 give left = 50 + 20/2
    // = 60 and right = 60 + width. Top and bottom are moved by the client origin's y.
    if (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) {
        RECT windowRect, client;
        ::GetWindowRect(window, &windowRect);
        ::GetClientRect(window, &client);
        POINT origin = {0, 0};
        ::ClientToScreen(window, &origin);
        rect->left = (rect->left - windowRect.left) + ((windowRect.right - windowRect.left) - client.right) / 2;
        rect->right = rect->left + width;
        rect->top -= origin.y;
        rect->bottom -= origin.y;
        return;
    }
    ::ScreenToClient(window, &topLeft);
    ::ScreenToClient(window, &bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CLanguage::NotifyLanguageChanged()
{
    // Every top-level window, so that the suite's other programs reload
    // their language too. The message is agreed on by name: a window that
    // did not register it lets an unknown number pass.
    ::PostMessageW(HWND_BROADCAST, WM_LANGUAGECHANGED, 0, 0);
}

void CLanguage::SendChangedMsgToChild(HWND parent, WPARAM wParam, LPARAM lParam)
{
    if (!parent)
        return;
    // Only direct children are told, not their descendants. Each SendMessageW returns only after
    // the child has handled the message.
    HWND child = ::GetWindow(parent, GW_CHILD);
    while (child) {
        HWND next = ::GetWindow(child, GW_HWNDNEXT);  // the child may go away while handling it
        ::SendMessageW(child, WM_LANGUAGECHANGED, wParam, lParam);
        child = next;
    }
}

CLanguage::ODItemDataFunc CLanguage::SetODItemDataFunction(ODItemDataFunc func)
{
    // The former callback is returned so a caller can restore or chain it; null turns the callback
    // off.
    ODItemDataFunc former = m_pFuncODItemData;
    m_pFuncODItemData = func;
    return former;
}

CLanguage::MenuSetFontFunc CLanguage::SetMenuFontFunction(MenuSetFontFunc func)
{
    MenuSetFontFunc former = m_pFuncMenuSetFont;
    m_pFuncMenuSetFont = func;
    return former;
}

int CLanguage::InlineHookFindPopupMenuFromID()
{
    // The popup lookup of one old MFC build is replaced only where that
    // library is in the process; programs on this suite's layer find
    // owner-drawn popup entries by themselves, so nothing is patched.
    return 0;
}
