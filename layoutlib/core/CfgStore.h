// CCfgStore: the configuration store of Flexora, window-free. Sections of
// key = value pairs, read from and written to an INI-like text file; the
// language machinery keeps its selection list, descriptors and translation
// files in it. Flexora.dll exports it as CCfgData (CfgData.h in the DLL),
// which adds the getters with the MFC-shaped layer's CString and CArray.
//
// Text format (what the loader accepts):
//   - a line "[name]" begins a section; "key = value" stores a pair in the
//     section begun last; blanks around names, keys and values are dropped;
//   - ';' starts a remark up to the end of the line, anywhere in a line;
//   - "a=b=c" stores c under a; a line without '=' stores its text as a key
//     with an empty value; pairs before the first header, or after a header
//     without its ']', are dropped (with a debug line);
//   - in values, the two-character sequences \r and \n stand for a carriage
//     return and a line feed; the saver writes line breaks in values so, so
//     that a value with line breaks comes back as it was saved;
//   - a section that occurs twice keeps the pairs of its last occurrence; a
//     key that occurs twice keeps its last value.
// Encodings: see ConfigText.h. Files are written as UTF-16LE with its mark.
//
// Caption bookkeeping: the value of key "0" of every section is remembered
// across loads, so that after loading a second translation file the caption
// a window had under the first leads to its caption under the second
// (GetNewCaption).
//
// The store takes no locks: it belongs to the thread that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using FxString = std::wstring;
using FxStringList = std::vector<std::wstring>;

class CCfgStore
{
public:
    CCfgStore();
    virtual ~CCfgStore();
    CCfgStore(const CCfgStore&) = delete;
    CCfgStore& operator=(const CCfgStore&) = delete;

    // The getters are not virtual here: Flexora.dll's CCfgData declares
    // them virtual in its own order, with the layer's strings (CfgData.h).
    // Found: the value, cut to size - 1 characters and always terminated,
    // result 1. Not found: the default (or an empty string when it is null)
    // copied the same way, result 0. A size of 0 writes nothing.
    int GetStrData(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText,
                   wchar_t* buffer, unsigned long size);
    int GetStrData(const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer,
                   unsigned long size);
    int GetStrData(const wchar_t* section, const wchar_t* key, FxString& value);
    int GetStrData(const wchar_t* key, FxString& value);
    // Values are read as decimal integers the way the C library's atoi
    // reads them, clamped to the 32-bit range.
    int GetLongData(const wchar_t* section, const wchar_t* key, long defaultValue, long& value);
    int GetLongData(const wchar_t* key, long defaultValue, long& value);
    int GetLongData(const wchar_t* section, const wchar_t* key, long& value);
    int GetLongData(const wchar_t* key, long& value);
    int GetNewCaption(FxString caption, FxString& newCaption);
    int GetKeys(const wchar_t* section, FxStringList& keys);

    // 0 when the file cannot be opened or is larger than kFxMaxFileBytes
    // (the store is then empty), else 1.
    int LoadCfgData(const wchar_t* fileName);
    // The loader's work on bytes already read; fileName only names the file
    // in debug lines. Returns 1.
    int LoadCfgBytes(const uint8_t* data, size_t size, const wchar_t* fileName);
    int Reload();
    int SaveCfgData(const wchar_t* fileName);
    int SaveToStr(FxString* text);
    void SetSection(const wchar_t* section);
    int SetData(const wchar_t* key, const wchar_t* value);
    int SetData(const wchar_t* section, const wchar_t* key, const wchar_t* value);

    // Where a value came from, for the debug lines of its readers: the
    // file's name and the 1-based line of the pair (0 when set by SetData
    // or missing).
    const std::wstring& GetFileName() const { return m_fileName; }
    unsigned long GetLineOf(const wchar_t* section, const wchar_t* key) const;

    // Reads a number as atoi does (blanks, sign, digits up to the first
    // other character, 0 without digits), clamped to the 32-bit range;
    // clamped is set when the digits went beyond it.
    static long ReadNumber(const std::wstring& text, bool* clamped = nullptr);

protected:
    void RemoveAll();
    const std::wstring& CurrentSection() const { return m_currentSection; }

private:
    struct Entry {
        std::wstring value;
        unsigned long line = 0;
    };
    using KeyMap = std::map<std::wstring, Entry>;

    const Entry* Find(const wchar_t* section, const wchar_t* key) const;
    void StorePair(KeyMap* map, const std::wstring& section, std::wstring key, std::wstring value,
                   unsigned long line);

    std::map<std::wstring, std::unique_ptr<KeyMap>> m_sections;
    std::wstring m_currentSection;
    std::map<std::wstring, std::wstring> m_previousCaptions; // caption -> section
    std::map<std::wstring, std::wstring> m_captions;         // section -> caption
    std::wstring m_fileName;
};
