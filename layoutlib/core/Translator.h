// CTranslator: the window-free half of translating with the selected
// translation file: which section and key a text, a string, a dialog
// control, a property-sheet button or a menu item is read from, and what
// comes back. CLanguage applies the answers to windows and menus.
//
// Sections may carry "|" + a module name; a module must be registered
// (CLanguage::Initialize with a name and a handle) or the lookup answers
// its fallback at once. While no translation file is loaded (an empty
// m_fileName) every lookup answers its fallback.
#pragma once

#include "LanguageFiles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// A dialog or menu name: a string, or an integer identifier whose text is
// "%u" of it.
struct FxName {
    const wchar_t* text = nullptr;
    unsigned id = 0;
    static FxName Of(const wchar_t* t) { FxName n; n.text = t; return n; }
    static FxName Of(unsigned i) { FxName n; n.id = i; return n; }
    std::wstring Section() const { return text ? std::wstring(text) : std::to_wstring(id); }
};

// The seven standard property-sheet buttons, the only windows the "System"
// section translates: back, next, finish, OK, cancel, apply, help.
bool FxIsStandardSheetButton(unsigned id);

class CTranslator
{
public:
    explicit CTranslator(CLanguageFiles& files) : m_files(files) {}

    // Modules registered by name (m_libMap).
    void RegisterModule(const std::wstring& name, void* handle) { m_libMap[name] = handle; }
    const std::map<std::wstring, void*>& Modules() const { return m_libMap; }
    bool IsRegistered(const wchar_t* module) const;
    void* ModuleHandle(const wchar_t* module) const;

    bool FileLoaded() const { return !m_files.m_fileName.empty(); }

    // The section for name, with "|module" when a module is given. False
    // when the module is not registered.
    bool SectionFor(const std::wstring& name, const wchar_t* module, std::wstring& section) const;

    // [Text] key: true with the value (cut to 259 characters).
    bool TranslateText(const wchar_t* key, const wchar_t* module, std::wstring& out);
    // As TranslateText; '~' becomes a line feed and the text ends at '`'.
    bool TranslateTextEx(const wchar_t* key, const wchar_t* module, std::wstring& out);
    // [String] "%u" of id, else the module's string table through
    // loadString (the application's when module is null). False when the
    // module is not registered or neither source has the string.
    bool TranslateString(unsigned id, const wchar_t* module,
                         const std::function<bool(void* moduleHandle, unsigned id, std::wstring& text)>& loadString,
                         std::wstring& out);

    // Dialogs: the key of a window ("0" for the dialog itself, else "%u" of
    // its control identifier), whether it takes part, and its new caption.
    static std::wstring DialogKey(bool hasParent, unsigned controlId);
    static bool TakesPart(const std::wstring& section, bool hasParent, unsigned controlId);
    bool CaptionFor(const std::wstring& section, const std::wstring& key, std::wstring& caption);
    // Records the caption a top-level window had when first translated.
    void RecordCaption(const std::wstring& caption, const std::wstring& section);
    const std::map<std::wstring, std::wstring>& ResourceCaptions() const { return m_mapResourceCaption; }

    // Menus: "%u" of a command, "<parent>|<position>" of a popup entry.
    static std::wstring MenuCommandKey(unsigned id) { return std::to_wstring(id); }
    static std::wstring MenuPopupKey(const std::wstring& parentKey, unsigned position)
    {
        return parentKey + L"|" + std::to_wstring(position);
    }

    // Property sheets: the tab text under the current file for a text
    // shown under the former one.
    bool NewTabText(const std::wstring& shown, std::wstring& out);

private:
    bool Lookup(const std::wstring& section, const std::wstring& key, size_t limit, std::wstring& out);

    CLanguageFiles& m_files;
    std::map<std::wstring, void*> m_libMap;
    std::map<std::wstring, std::wstring> m_mapResourceCaption; // first caption -> section
};
