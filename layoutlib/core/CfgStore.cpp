/*
 * Holds the sections of an INI-like text as maps from key to value and source line. A
 * character-by-character parser fills them, and the buffer, string and number getters read them.
 * LoadCfgData reads the file and passes its bytes to LoadCfgBytes, which decodes them with
 * FxDecodeText and hands each finished pair to StorePair. SaveToStr and SaveCfgData write the maps
 * back as UTF-16LE text. RemoveAll empties only the sections, so the caption maps kept by
 * StorePair outlive a reload and let GetNewCaption follow a caption from an earlier file to the
 * current one. SetSection picks the section that the getters without a section argument and
 * SetData use.
 */
#include "CfgStore.h"

#include "ConfigText.h"
#include "FxDebug.h"
#include "FxFiles.h"

#include <cstring>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

void Trim(std::wstring& s)
{
    size_t end = s.size();
    while (end > 0 && IsBlank(s[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && IsBlank(s[start]))
        ++start;
    s = s.substr(start, end - start);
}

void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to)
{
    for (size_t pos = s.find(from); pos != std::wstring::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

// Copies at most size - 1 characters and always writes the terminator, so size 1 yields an empty
// string. A null text also yields an empty string, and a null buffer or size 0 writes nothing.
void CopyTerminated(const wchar_t* text, wchar_t* buffer, unsigned long size)
{
    if (!buffer || size == 0)
        return;
    size_t n = 0;
    if (text)
        while (text[n] && n + 1 < size)
            ++n;
    if (n)
        std::memcpy(buffer, text, n * sizeof(wchar_t));
    buffer[n] = 0;
}

// The counterpart of the \r and \n replacement in StorePair, so a saved value with line breaks
// reads back unchanged.
std::wstring EscapeLineBreaks(const std::wstring& value)
{
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        if (c == L'\r')
            out += L"\\r";
        else if (c == L'\n')
            out += L"\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

CCfgStore::CCfgStore() : m_currentSection(L"Setting") {}

CCfgStore::~CCfgStore()
{
    RemoveAll();
}

void CCfgStore::RemoveAll()
{
    m_sections.clear();
}

const CCfgStore::Entry* CCfgStore::Find(const wchar_t* section, const wchar_t* key) const
{
    if (!section || !key)
        return nullptr;
    auto s = m_sections.find(section);
    // A section entry can exist with a null map, so both cases count as not found.
    if (s == m_sections.end() || !s->second)
        return nullptr;
    auto k = s->second->find(key);
    return k == s->second->end() ? nullptr : &k->second;
}

unsigned long CCfgStore::GetLineOf(const wchar_t* section, const wchar_t* key) const
{
    const Entry* e = Find(section, key);
    return e ? e->line : 0;
}

int CCfgStore::GetStrData(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText,
                         wchar_t* buffer, unsigned long size)
{
    if (const Entry* e = Find(section, key)) {
        CopyTerminated(e->value.c_str(), buffer, size);
        return 1;
    }
    CopyTerminated(defaultText, buffer, size);
    return 0;
}

int CCfgStore::GetStrData(const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, unsigned long size)
{
    return GetStrData(m_currentSection.c_str(), key, defaultText, buffer, size);
}

int CCfgStore::GetStrData(const wchar_t* section, const wchar_t* key, FxString& value)
{
    const Entry* e = Find(section, key);
    if (!e)
        return 0;
    value = e->value;
    return 1;
}

int CCfgStore::GetStrData(const wchar_t* key, FxString& value)
{
    return GetStrData(m_currentSection.c_str(), key, value);
}

long CCfgStore::ReadNumber(const std::wstring& text, bool* clamped)
{
    // n may reach limitHigh + 1 while digits are read, so "-2147483648" negates to exactly
    // limitLow without being flagged as clamped.
    const long long limitHigh = 2147483647LL, limitLow = -2147483648LL;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long n = 0;
    bool over = false;
    // Once over is set the remaining digits are still consumed but no longer accumulated, so n
    // cannot overflow a long long. For example "99999999999" stops growing just past 2147483648
    // and ends as limitHigh with clamped true.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        if (!over) {
            n = n * 10 + (text[i] - L'0');
            if (n > limitHigh + 1)
                over = true;
        }
    }
    if (negative)
        n = -n;
    // "2147483648" passes the loop unflagged (n equals limitHigh + 1) and is caught here, becoming
    // 2147483647 with clamped true.
    if (over || n > limitHigh || n < limitLow) {
        over = true;
        n = negative ? limitLow : limitHigh;
    }
    if (clamped)
        *clamped = over;
    return static_cast<long>(n);
}

int CCfgStore::GetLongData(const wchar_t* section, const wchar_t* key, long defaultValue, long& value)
{
    const Entry* e = Find(section, key);
    if (!e) {
        value = defaultValue;
        return 0;
    }
    bool clamped = false;
    value = ReadNumber(e->value, &clamped);
    if (clamped)
        FxDebugLine(m_fileName, e->line, "number out of range, clamped");
    return 1;
}

int CCfgStore::GetLongData(const wchar_t* key, long defaultValue, long& value)
{
    return GetLongData(m_currentSection.c_str(), key, defaultValue, value);
}

// A missing key returns 0 and leaves value untouched. The caller's value is passed as the default
// only because the key is known to exist.
int CCfgStore::GetLongData(const wchar_t* section, const wchar_t* key, long& value)
{
    if (!Find(section, key))
        return 0;
    return GetLongData(section, key, value, value);
}

int CCfgStore::GetLongData(const wchar_t* key, long& value)
{
    return GetLongData(m_currentSection.c_str(), key, value);
}

// Two lookups: the old caption leads to the section that held it (m_previousCaptions), and that
// section leads to its caption from the latest load (m_captions). A caption never replaced, or a
// section whose key "0" is absent now, gives 0.
int CCfgStore::GetNewCaption(FxString caption, FxString& newCaption)
{
    if (caption.empty())
        return 0;
    auto prev = m_previousCaptions.find(caption);
    if (prev == m_previousCaptions.end())
        return 0;
    auto now = m_captions.find(prev->second);
    if (now == m_captions.end())
        return 0;
    newCaption = now->second;
    return 1;
}

int CCfgStore::GetKeys(const wchar_t* section, FxStringList& keys)
{
    keys.clear();
    if (!section)
        return 1;
    auto s = m_sections.find(section);
    if (s == m_sections.end() || !s->second)
        return 1;
    // Keys whose value is empty, such as a line without '=', are left out of the list. The result
    // is 1 even for a missing section.
    for (const auto& pair : *s->second)
        if (!pair.first.empty() && !pair.second.value.empty())
            keys.push_back(pair.first);
    return 1;
}

int CCfgStore::LoadCfgData(const wchar_t* fileName)
{
    // The name is kept before reading, so Reload and later debug lines use it even when the read
    // fails.
    m_fileName = fileName ? fileName : L"";
    RemoveAll();
    if (!fileName)
        return 0;
    std::string bytes;
    switch (FxReadFile(m_fileName, bytes)) {
    case FxReadResult::CannotOpen:
        return 0;
    case FxReadResult::TooLarge:
        FxDebugLine(m_fileName, 0, "file larger than " + std::to_string(kFxMaxFileBytes) + " bytes, not read");
        return 0;
    case FxReadResult::Ok:
        break;
    }
    return LoadCfgBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fileName);
}

// Pairs are stored only after trimming; an empty key (including the second call at a "\r\n" line
// end) is silently ignored.
void CCfgStore::StorePair(KeyMap* map, const std::wstring& section, std::wstring key, std::wstring value,
                         unsigned long line)
{
    Trim(key);
    Trim(value);
    if (key.empty())
        return;
    if (!map) {
        FxDebugLine(m_fileName, line, "pair outside a section, dropped");
        return;
    }
    ReplaceAll(value, L"\\r", L"\r");
    ReplaceAll(value, L"\\n", L"\n");
    // Key "0" holds a section's caption. If the section already had a caption from an earlier
    // load, that caption is mapped back to the section before the new one takes its place, which
    // is what GetNewCaption follows.
    if (key == L"0") {
        auto known = m_captions.find(section);
        if (known != m_captions.end())
            m_previousCaptions[known->second] = section;
        m_captions[section] = value;
    }
    Entry& e = (*map)[key];
    e.value = std::move(value);
    e.line = line;
}

int CCfgStore::LoadCfgBytes(const uint8_t* data, size_t size, const wchar_t* fileName)
{
    std::wstring name = fileName ? fileName : L"";
    m_fileName = name;
    RemoveAll();
    FxDecodeReport report;
    const std::wstring text = FxDecodeText(data, size, &report);
    if (report.invalidCount)
        FxDebugLine(m_fileName, report.firstInvalidLine,
                    std::to_string(report.invalidCount) + " invalid character sequence(s), shown as U+FFFD");

    // The state says which buffer the default case extends: the key before '=', the value after
    // it, or the section name after a '['.
    enum { Key, Value, Section } state = Key;
    std::wstring key, value, sectionName, current;
    KeyMap* map = nullptr;
    bool skipping = false;
    bool headerOpen = false;
    unsigned long line = 1;

    // Ends the current pair at a line end, a ';' or the end of text. It uses line before it is
    // advanced, so the stored line is the pair's own. A header still open means the map stays
    // null, so pairs up to the next good header are dropped in StorePair.
    auto endPair = [&] {
        if (headerOpen) {
            FxDebugLine(m_fileName, line, "section header without ']'; its pairs are dropped");
            headerOpen = false;
        }
        state = Key;
        StorePair(map, current, key, value, line);
        key.clear();
        value.clear();
    };
    auto bufferOf = [&]() -> std::wstring& {
        return state == Key ? key : state == Value ? value : sectionName;
    };

    for (wchar_t c : text) {
        // "\r\n" ends the pair twice, and only '\n' advances the line count, so CR LF and LF files
        // number their lines alike.
        if (c == L'\n' || c == L'\r') {
            endPair();
            skipping = false;
            if (c == L'\n')
                ++line;
            continue;
        }
        if (skipping)
            continue;
        switch (c) {
        case L';':
            endPair();
            skipping = true;
            break;
        // Every '=' clears the value, so in "a=b=c" only the text after the last '=' is kept.
        case L'=':
            state = Value;
            value.clear();
            break;
        // A '[' opens a header only when nothing but blanks came before it on the line. Otherwise
        // it is ordinary text, as in "k=[x]".
        case L'[':
            Trim(key);
            Trim(value);
            if (key.empty() && value.empty()) {
                map = nullptr;
                state = Section;
                headerOpen = true;
                sectionName.clear();
            } else {
                bufferOf() += c;
            }
            break;
        // An empty or whitespace-only name, or a ']' outside a header, is kept as text rather than
        // ending a header.
        case L']':
            Trim(sectionName);
            if (state == Section && !sectionName.empty()) {
                state = Key;
                headerOpen = false;
                auto fresh = std::make_unique<KeyMap>();
                map = fresh.get();
                current = sectionName;
                m_sections[sectionName] = std::move(fresh); // replaces (and frees) a former one
            } else {
                bufferOf() += c;
            }
            break;
        default:
            bufferOf() += c;
            break;
        }
    }
    // Stores a last pair that has no line end after it.
    endPair();
    return 1;
}

int CCfgStore::Reload()
{
    RemoveAll();
    return LoadCfgData(m_fileName.c_str());
}

int CCfgStore::SaveToStr(FxString* text)
{
    if (!text)
        return 0;
    text->clear();
    // std::map iterates in key order, so sections and keys are saved sorted, not in the order they
    // were loaded.
    for (const auto& section : m_sections) {
        if (!section.second)
            continue;
        *text += L"[" + section.first + L"]\r\n";
        for (const auto& pair : *section.second)
            *text += pair.first + L"=" + EscapeLineBreaks(pair.second.value) + L"\r\n";
    }
    return 1;
}

int CCfgStore::SaveCfgData(const wchar_t* fileName)
{
    if (!fileName)
        return 0;
    FxString text;
    SaveToStr(&text);
    return FxWriteFile(fileName, FxEncodeUtf16leWithMark(text)) ? 1 : 0;
}

void CCfgStore::SetSection(const wchar_t* section)
{
    m_currentSection = section ? section : L"";
}

int CCfgStore::SetData(const wchar_t* key, const wchar_t* value)
{
    if (!key)
        return 0;
    auto& map = m_sections[m_currentSection];
    if (!map)
        map = std::make_unique<KeyMap>();
    Entry& e = (*map)[key];
    e.value = value ? value : L"";
    e.line = 0;
    return 1;
}

int CCfgStore::SetData(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    // The current section is restored afterwards, so this overload leaves the section used by
    // later calls unchanged.
    std::wstring remembered = m_currentSection;
    SetSection(section);
    int result = SetData(key, value);
    m_currentSection = remembered;
    return result;
}
