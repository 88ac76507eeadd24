/*
 * Works out where each translated text is read from and reads it. SectionFor builds the section
 * name, adding "|module" only for a registered module. Lookup reads one key from the loaded
 * translation data and cuts the value to a limit. Texts and captions come only from the file.
 * Strings fall back to the module's string table through the caller's loader. Tab texts first try
 * the file's caption bookkeeping, then the captions recorded by RecordCaption, whose key "0" is
 * the dialog's own caption.
 */
#include "Translator.h"

namespace {
// Texts and strings are cut to one less than kFxPathChars characters, so the result fits a buffer
// of that size together with its terminator.
constexpr size_t kTextLimit = kFxPathChars - 1; // the shared result buffer
constexpr size_t kCaptionLimit = 1024;          // captions and menu texts
}

// These are the seven identifiers TakesPart accepts in the "System" section; any other control
// identifier there is left untranslated.
bool FxIsStandardSheetButton(unsigned id)
{
    switch (id) {
    case 12323: case 12324: case 12325: case 1: case 2: case 12321: case 9:
        return true;
    default:
        return false;
    }
}

bool CTranslator::IsRegistered(const wchar_t* module) const
{
    return module && m_libMap.count(module) != 0;
}

void* CTranslator::ModuleHandle(const wchar_t* module) const
{
    if (!module)
        return nullptr;
    auto it = m_libMap.find(module);
    return it == m_libMap.end() ? nullptr : it->second;
}

// A null or empty module skips the registration check and leaves the name as it is. An empty name
// with a module stays empty, without "|module". For example, "Text" with a registered "ext.dll"
// gives "Text|ext.dll".
bool CTranslator::SectionFor(const std::wstring& name, const wchar_t* module, std::wstring& section) const
{
    section = name;
    if (module && *module) {
        if (!IsRegistered(module))
            return false;
        if (!name.empty())
            section += L"|" + std::wstring(module);
    }
    return true;
}

bool CTranslator::Lookup(const std::wstring& section, const std::wstring& key, size_t limit, std::wstring& out)
{
    std::wstring value;
    // When the section or key is missing, out keeps whatever it held and the caller moves on to
    // its fallback.
    if (!m_files.m_lngData.GetStrData(section.c_str(), key.c_str(), value))
        return false;
    out = value.substr(0, limit);
    return true;
}

bool CTranslator::TranslateText(const wchar_t* key, const wchar_t* module, std::wstring& out)
{
    std::wstring section;
    if (!key || !FileLoaded() || !SectionFor(L"Text", module, section))
        return false;
    return Lookup(section, key, kTextLimit, out);
}

bool CTranslator::TranslateTextEx(const wchar_t* key, const wchar_t* module, std::wstring& out)
{
    if (!TranslateText(key, module, out))
        return false;
    // The cut at the first backtick comes before the tildes are replaced, so a tilde after it is
    // dropped too: "A~B`C~D" becomes "A", a line feed, "B".
    size_t end = out.find(L'`');
    if (end != std::wstring::npos)
        out.resize(end);
    for (wchar_t& c : out)
        if (c == L'~')
            c = L'\n';
    return true;
}

bool CTranslator::TranslateString(unsigned id, const wchar_t* module,
                                  const std::function<bool(void*, unsigned, std::wstring&)>& loadString,
                                  std::wstring& out)
{
    std::wstring section;
    // The module check comes before the file check, so an unregistered module fails even while no
    // translation file is loaded.
    if (!SectionFor(L"String", module, section))
        return false;
    if (FileLoaded() && Lookup(section, std::to_wstring(id), kTextLimit, out))
        return true;
    std::wstring text;
    // Without a module the loader gets a null handle, meaning the application's own string table;
    // a missing or failing loader leaves out untouched.
    if (!loadString || !loadString(module ? ModuleHandle(module) : nullptr, id, text))
        return false;
    out = text.substr(0, kTextLimit);
    return true;
}

std::wstring CTranslator::DialogKey(bool hasParent, unsigned controlId)
{
    // A window without a parent is the dialog itself and always uses key "0"; each child uses the
    // decimal text of its control identifier.
    return hasParent ? std::to_wstring(controlId) : std::wstring(L"0");
}

bool CTranslator::TakesPart(const std::wstring& section, bool hasParent, unsigned controlId)
{
    if (section != L"System")
        return true;
    return hasParent && FxIsStandardSheetButton(controlId);
}

bool CTranslator::CaptionFor(const std::wstring& section, const std::wstring& key, std::wstring& caption)
{
    // Captions allow up to kCaptionLimit characters, more than texts do, and are only read while a
    // file is loaded.
    return FileLoaded() && Lookup(section, key, kCaptionLimit, caption);
}

void CTranslator::RecordCaption(const std::wstring& caption, const std::wstring& section)
{
    // emplace leaves an existing entry alone, so when two sections share a caption the first
    // section recorded is the one NewTabText later uses.
    m_mapResourceCaption.emplace(caption, section); // the first caption stays
}

bool CTranslator::NewTabText(const std::wstring& shown, std::wstring& out)
{
    // The data file's own caption map is asked first; only a text it does not know goes through
    // the captions recorded here.
    if (m_files.m_lngData.GetNewCaption(shown, out))
        return true;
    auto it = m_mapResourceCaption.find(shown);
    if (it == m_mapResourceCaption.end())
        return false;
    return Lookup(it->second, L"0", kTextLimit, out);
}
