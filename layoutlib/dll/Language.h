// CLanguage: the user-interface language of the program, switched while it
// runs. Made only of static members: it finds the language files of the
// program folder (see LanguageFiles.h for their layout and the checks made
// on them), selects a language, keeps its translation file in memory, makes
// the translation fonts, decides the reading direction of windows and tells
// every top-level window, this program's and the suite's other programs',
// when the language changed (the registered message WM_LANGUAGECHANGED),
// so that they translate and lay themselves out again.
//
// The translation operations apply the selected file to dialogs, controls,
// menus, property sheets and strings. While no translation file is loaded
// windows keep their texts, menus get their resource texts back and strings
// come from the string tables.
//
// Strings returned by the operations share one buffer (m_tzText): a later
// call overwrites an earlier result.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "CfgData.h"
#include "LanguageFiles.h"

#include <map>
#include <vector>

class CFxLayoutManager;

class CLanguage
{
public:
    // Registers a module (a non-empty name and a handle): its sections are
    // those suffixed "|name", its string table serves TranslateString.
    // Otherwise initialises the library for the program (a null handle
    // names the program's sub-folder under Languages) and selects the
    // language Language.ini names. 1 when a language was selected.
    static unsigned short Initialize(const wchar_t* moduleName, int bSendMsg, HINSTANCE hInst);
    static int Set(HMENU menu, const wchar_t* language);
    static int Reload();
    static void Destroy();

    static const wchar_t* GetLanguageDisplay();
    static const wchar_t* GetLanguageInIniFile();
    static int GetLanguageList(FxStringList& names);
    static int GetLanguageList(CArray<CString>& names);
    static void GetList(std::vector<LANGUAGE_PROPERTY>& list);
    static void GetList(CArray<LANGUAGE_PROPERTY>& list);
    static int GetLanguage(unsigned short langId, LANGUAGE_PROPERTY& out);
    static int RegionExisted(const wchar_t* language);
    static int IsLayoutLToR();
    static int GetLanguageLogFont(LOGFONTW& font);
    static unsigned GetLogFontSize(const wchar_t* name);
    static int IsWithTip();
    static const wchar_t* GetFileDir();
    static const wchar_t* GetDefaultImagesDir();
    static const wchar_t* GetImagesDir();
    static void SetModToTheTools(unsigned long mode);
    static int GetModToTheTools();
    static void ScreenToWndClient(HWND window, RECT* rect);
    // Posts WM_LANGUAGECHANGED to every top-level window of the desktop.
    static void NotifyLanguageChanged();
    static void SendChangedMsgToChild(HWND parent, WPARAM wParam, LPARAM lParam);

    typedef int (*ODItemDataFunc)(unsigned long itemData, const wchar_t* text);
    typedef int (*MenuSetFontFunc)(HMENU menu, LOGFONTW* font);
    static ODItemDataFunc SetODItemDataFunction(ODItemDataFunc func);
    static MenuSetFontFunc SetMenuFontFunction(MenuSetFontFunc func);

    // Translation. A name is a string, or an identifier in the low 16 bits
    // (MAKEINTRESOURCE), whose "%u" is the section name.
    static const wchar_t* TranslateText(const wchar_t* key, const wchar_t* defaultText, const wchar_t* module = nullptr);
    static const wchar_t* TranslateTextEx(const wchar_t* key, const wchar_t* defaultText, const wchar_t* module = nullptr);
    static const wchar_t* TranslateString(unsigned id, const wchar_t* module = nullptr);
    static void TranslateDialog(HWND dialog, const wchar_t* name, const wchar_t* module = nullptr);
    static void TranslateMenu(HMENU menu, const wchar_t* name, const wchar_t* module = nullptr);
    static void TranslatePropertySheet(CPropertySheet* sheet, const wchar_t* module = nullptr);
    static int SaveMenuStatus(CMenu* menu);
    static int RestoreMenuStatus(CMenu* menu);

    static CCfgData& m_iniData;
    static CCfgData& m_lngData;
    static wchar_t m_tzAppPath[kFxPathChars];
    static wchar_t m_tzDirName[kFxPathChars];
    static wchar_t m_tzFileDir[kFxPathChars];
    static wchar_t m_tzFileName[kFxPathChars];
    static wchar_t m_tzIniFilePath[kFxPathChars];
    static wchar_t m_tzText[kFxPathChars];
    static HINSTANCE m_hInst;
    // Read-only views of the library's state: registered modules by name,
    // the installed languages (sorted by identifier), and the caption a
    // window had when first translated -> its section.
    static const std::map<std::wstring, void*>& m_libMap;
    static const std::vector<LANGUAGE_PROPERTY>& m_languageArray;
    static const std::map<std::wstring, std::wstring>& m_mapResourceCaption;
    static HFONT m_hFont;
    static HFONT m_hListTreeFont;
    static int m_bLayoutLToR;
    static int m_bSendMsg;
    static std::vector<unsigned long> m_menuStatusArray;
    static ODItemDataFunc m_pFuncODItemData;
    static MenuSetFontFunc m_pFuncMenuSetFont;
    static unsigned long m_lcidNeedToCheck;
    static int m_bInstalledLCID;
    static UINT WM_LANGUAGECHANGED;
    static unsigned m_uLang;
    static unsigned m_uMax;
    static CFxLayoutManager* m_pLayoutMgr;

private:
    static int CreateTranslationFont();
    static int IsSystemInstalled(unsigned long lcid);
    static BOOL CALLBACK EnumLocalesProc(LPWSTR localeText);
    static int InlineHookFindPopupMenuFromID();
    // Copies the selection state into the exported buffers.
    static void SyncBuffers();
    static const wchar_t* Result(const std::wstring& text);
};

// The window-free state behind CLanguage (the language files and the
// translator), shared by the library's sources.
class CTranslator;
CLanguageFiles& FxLanguageFiles();
CTranslator& FxTranslatorState();
