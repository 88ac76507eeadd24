/*
 * Stores string, integer and boolean settings in an INI-style file, addressed by section and key,
 * with a default section used by the shorter overloads. On Windows each call goes straight to the
 * private-profile API; elsewhere each call opens and locks the file, parses it into IniFile lines,
 * queries or edits them, and changes rewrite the whole file. The file name is made absolute at
 * construction, so a later change of working directory does not point the object at another file.
 * Section and key names match regardless of ASCII case, and integers and booleans are kept as text
 * and parsed on each read.
 */
#include <ptlib/config.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Only ASCII A to Z are folded, so "Port" and "PORT" match while other bytes must be equal.
bool EqualNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// Relative paths are resolved once against the current directory; on POSIX "a.ini" in /home/x
// becomes "/home/x/a.ini" with no ".." folding. If the lookup fails, the path is returned
// unchanged.
PString AbsolutePath(const PString& path)
{
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD len = GetFullPathNameA(path, sizeof(buffer), buffer, nullptr);
  if (len == 0 || len >= sizeof(buffer))
    return path;
  return PString(buffer, static_cast<PINDEX>(len));
#else
  if (path.IsEmpty() || path[0] == '/')
    return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof(cwd)) == nullptr)
    return path;
  return PString(cwd) + "/" + path;
#endif
}

} // namespace

#ifdef _WIN32

// The Windows profile functions read and write the file at each call.
namespace {

// A double-NUL list as the profile functions return it.
PStringArray SplitNulList(const std::vector<char>& buffer)
{
  // The scan stops at the first empty string, so the buffer must end in two NULs; ProfileList
  // writes them before calling this.
  PStringArray list;
  const char* p = buffer.data();
  while (*p != '\0') {
    list.AppendString(PString(p));
    p += std::strlen(p) + 1;
  }
  return list;
}

// Lists of sections (section null) or of the keys of a section.
PStringArray ProfileList(const PString& filename, const char* section)
{
  // A result of size-2 or more is taken as possibly cut short, and the buffer doubles and the call
  // repeats. For example, 4094 returned into 4096 bytes retries with 8192. The two NULs are then
  // written so SplitNulList finds the end.
  std::vector<char> buffer(4096);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD len = section == nullptr
        ? GetPrivateProfileSectionNamesA(buffer.data(), size, filename)
        : GetPrivateProfileStringA(section, nullptr, "", buffer.data(), size, filename);
    if (len + 2 < size) {
      buffer[len] = '\0';
      buffer[len + 1] = '\0';
      return SplitNulList(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Checks the key list because reading with an empty default cannot tell a missing key from an
// empty value; names compare regardless of ASCII case.
bool ProfileHasKey(const PString& filename, const PString& section, const PString& key)
{
  for (const PString& k : ProfileList(filename, section))
    if (EqualNoCase(k.AsStdString(), key.AsStdString()))
      return true;
  return false;
}

// A length of size-1 or more may mean the value was cut, so the buffer doubles until the value
// fits with room for its NUL.
PString ProfileRead(const PString& filename, const PString& section, const PString& key)
{
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD len = GetPrivateProfileStringA(section, key, "", buffer.data(), size, filename);
    if (len + 1 < size)
      return PString(buffer.data(), static_cast<PINDEX>(len));
    buffer.resize(buffer.size() * 2);
  }
}

} // namespace

PStringArray PConfig::GetSections() const { return ProfileList(m_filename, nullptr); }
PStringArray PConfig::GetKeys(const PString& section) const { return ProfileList(m_filename, section); }

bool PConfig::HasKey(const PString& section, const PString& key) const
{
  return ProfileHasKey(m_filename, section, key);
}

void PConfig::DeleteKey(const PString& section, const PString& key)
{
  // A null value makes the profile call delete the key.
  WritePrivateProfileStringA(section, key, nullptr, m_filename);
}

void PConfig::DeleteSection(const PString& section)
{
  // A null key makes the profile call delete the whole section.
  WritePrivateProfileStringA(section, nullptr, nullptr, m_filename);
}

PString PConfig::GetString(const PString& section, const PString& key, const PString& dflt) const
{
  // Checking first lets a missing key give dflt while a present empty key gives an empty string.
  if (!ProfileHasKey(m_filename, section, key))
    return dflt;
  return ProfileRead(m_filename, section, key);
}

void PConfig::SetString(const PString& section, const PString& key, const PString& value)
{
  WritePrivateProfileStringA(section, key, value, m_filename);
}

#else

// A small INI reader and writer: each call reads the file, and each change
// rewrites it, under a file lock (other processes) and one process-wide lock
// (other threads; a file lock does not separate the threads of one process).
namespace {

// One mutex covers every configuration file, so all PConfig operations in the process run one at a
// time, whatever the file.
std::mutex g_fileMutex;

// text keeps each line verbatim, so comments, blank lines and spacing are written back untouched;
// only lines made by Set are rebuilt.
struct IniLine {
  std::string text;      // as in the file, without the line end
  std::string section;   // set on section headers
  std::string key;       // set on key lines
  std::string value;     // set on key lines (as read: trimmed, unquoted)
  bool isSection = false;
  bool isKey = false;
};

// Spaces and tabs are cut at both ends, but a carriage return only at the end.
std::string TrimBlanks(const std::string& s)
{
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t'))
    ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
    --e;
  return s.substr(b, e - b);
}

// Quotes are removed only when the first and last bytes are the same quote, so "\"a b\"" becomes a
// b and "'a\"" stays as is. Set writes values unquoted, so a value that begins and ends with one
// quote reads back without them.
std::string Unquote(const std::string& s)
{
  if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s[s.size() - 1] == s[0])
    return s.substr(1, s.size() - 2);
  return s;
}

struct IniFile {
  std::vector<IniLine> lines;
  std::string lineEnd = "\n";

  // The line end is taken from the first line alone: CRLF if its newline follows a CR, else LF. A
  // missing final newline still yields the last line, while a trailing newline adds no empty line.
  // After the first '[' the header runs to the first ']' or the end, and any other line not
  // starting with ';' or '#' is a key; without '=' the whole line is the key and the value is
  // empty.
  void Parse(const std::string& content)
  {
    lines.clear();
    const size_t firstEnd = content.find('\n');
    if (firstEnd != std::string::npos && firstEnd > 0 && content[firstEnd - 1] == '\r')
      lineEnd = "\r\n";
    size_t start = 0;
    while (start < content.size()) {
      size_t end = content.find('\n', start);
      if (end == std::string::npos)
        end = content.size();
      std::string text = content.substr(start, end - start);
      if (!text.empty() && text.back() == '\r')
        text.pop_back();
      IniLine line;
      line.text = text;
      const std::string trimmed = TrimBlanks(text);
      if (!trimmed.empty() && trimmed[0] == '[') {
        const size_t close = trimmed.find(']');
        line.isSection = true;
        line.section = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
        const size_t eq = trimmed.find('=');
        line.isKey = true;
        line.key = TrimBlanks(trimmed.substr(0, eq));
        line.value = eq == std::string::npos ? std::string() : Unquote(TrimBlanks(trimmed.substr(eq + 1)));
      }
      lines.push_back(line);
      start = end + 1;
    }
  }

  // Every line, the last included, gets the line end, so a rewritten file always ends with one.
  std::string Content() const
  {
    std::string content;
    for (const IniLine& line : lines)
      content += line.text + lineEnd;
    return content;
  }

  // Index of the section header, -1 when absent.
  long FindSection(const std::string& section) const
  {
    // Only the first header with a matching name counts; later duplicates are never searched.
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].isSection && EqualNoCase(lines[i].section, section))
        return static_cast<long>(i);
    return -1;
  }

  // One past the last line of the section that starts at header.
  size_t SectionEnd(long header) const
  {
    // A section runs to the next header or the end of the file, so comment and blank lines before
    // the next header belong to it.
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines.size() && !lines[i].isSection)
      ++i;
    return i;
  }

  // Keys above the first header belong to no section and are never found, since the search starts
  // after the header.
  long FindKey(const std::string& section, const std::string& key) const
  {
    const long header = FindSection(section);
    if (header < 0)
      return -1;
    const size_t end = SectionEnd(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
      if (lines[i].isKey && EqualNoCase(lines[i].key, key))
        return static_cast<long>(i);
    return -1;
  }

  // An existing key line is replaced whole, losing its spacing and spelling; setting "port" over
  // "Port = 1" writes "port=1". A new section goes at the end after one blank line.
  void Set(const std::string& section, const std::string& key, const std::string& value)
  {
    IniLine line;
    line.text = key + "=" + value;
    line.isKey = true;
    line.key = key;
    line.value = value;
    const long existing = FindKey(section, key);
    if (existing >= 0) {
      lines[static_cast<size_t>(existing)] = line;
      return;
    }
    const long header = FindSection(section);
    if (header < 0) {
      if (!lines.empty() && !TrimBlanks(lines.back().text).empty())
        lines.push_back(IniLine());
      IniLine head;
      head.text = "[" + section + "]";
      head.isSection = true;
      head.section = section;
      lines.push_back(head);
      lines.push_back(line);
      return;
    }
    // After the section's last non-blank line.
    size_t at = SectionEnd(header);
    while (at > static_cast<size_t>(header) + 1 && TrimBlanks(lines[at - 1].text).empty())
      --at;
    lines.insert(lines.begin() + static_cast<long>(at), line);
  }

  // Only the first matching key line in the first matching section is removed.
  void DeleteKey(const std::string& section, const std::string& key)
  {
    const long i = FindKey(section, key);
    if (i >= 0)
      lines.erase(lines.begin() + i);
  }

  // Everything from the header to the next header goes, including comments and blank lines in
  // between.
  void DeleteSection(const std::string& section)
  {
    const long header = FindSection(section);
    if (header >= 0)
      lines.erase(lines.begin() + header, lines.begin() + static_cast<long>(SectionEnd(header)));
  }
};

// Holds the file open and locked for one operation.
class LockedIni
{
public:
  // The process mutex is taken first, as m_processLock is the first member. Opening to write uses
  // O_CREAT, so a missing file is created; a read of a missing file leaves m_fd at -1 and an empty
  // IniFile, so lookups find nothing. The whole file is read and parsed while the lock is held.
  LockedIni(const PString& filename, bool forWriting)
    : m_processLock(g_fileMutex), m_forWriting(forWriting)
  {
    m_fd = ::open(filename, forWriting ? (O_RDWR | O_CREAT) : O_RDONLY, 0644);
    if (m_fd < 0)
      return;
    ::flock(m_fd, forWriting ? LOCK_EX : LOCK_SH);
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_fd, buffer, sizeof(buffer))) > 0)
      content.append(buffer, static_cast<size_t>(n));
    m_ini.Parse(content);
  }

  // The body closes the file before the members are destroyed, so the process mutex is released
  // only after the file lock.
  ~LockedIni()
  {
    if (m_fd >= 0)
      ::close(m_fd);  // releases the file lock
  }

  IniFile& Ini() { return m_ini; }

  // The read in the constructor left the offset at the end of the file, so each write uses pwrite
  // with an explicit offset from 0 after truncating. Short writes continue from where they
  // stopped, and EINTR retries.
  void Save()
  {
    if (m_fd < 0 || !m_forWriting)
      return;
    const std::string content = m_ini.Content();
    if (::ftruncate(m_fd, 0) != 0)
      return;
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::pwrite(m_fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
      if (n <= 0) {
        if (n < 0 && errno == EINTR)
          continue;
        return;
      }
      done += static_cast<size_t>(n);
    }
  }

private:
  // Declared before the other members so it is acquired before the file is opened and released
  // after it is closed.
  std::lock_guard<std::mutex> m_processLock;
  bool m_forWriting;
  int m_fd = -1;
  IniFile m_ini;
};

} // namespace

// Every header line is listed, so a section named twice in the file appears twice.
PStringArray PConfig::GetSections() const
{
  LockedIni file(m_filename, false);
  PStringArray sections;
  for (const IniLine& line : file.Ini().lines)
    if (line.isSection)
      sections.AppendString(PString(line.section));
  return sections;
}

// Keys come only from the first section with this name.
PStringArray PConfig::GetKeys(const PString& section) const
{
  LockedIni file(m_filename, false);
  PStringArray keys;
  const IniFile& ini = file.Ini();
  const long header = ini.FindSection(section.AsStdString());
  if (header >= 0) {
    const size_t end = ini.SectionEnd(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
      if (ini.lines[i].isKey)
        keys.AppendString(PString(ini.lines[i].key));
  }
  return keys;
}

bool PConfig::HasKey(const PString& section, const PString& key) const
{
  LockedIni file(m_filename, false);
  return file.Ini().FindKey(section.AsStdString(), key.AsStdString()) >= 0;
}

void PConfig::DeleteKey(const PString& section, const PString& key)
{
  // Opening to write creates the file if it is missing, even though only a deletion is asked for.
  LockedIni file(m_filename, true);
  file.Ini().DeleteKey(section.AsStdString(), key.AsStdString());
  file.Save();
}

void PConfig::DeleteSection(const PString& section)
{
  LockedIni file(m_filename, true);
  file.Ini().DeleteSection(section.AsStdString());
  file.Save();
}

PString PConfig::GetString(const PString& section, const PString& key, const PString& dflt) const
{
  LockedIni file(m_filename, false);
  const long i = file.Ini().FindKey(section.AsStdString(), key.AsStdString());
  if (i < 0)
    return dflt;
  // The value is as Parse stored it: blanks trimmed and matching outer quotes removed.
  return PString(file.Ini().lines[static_cast<size_t>(i)].value);
}

void PConfig::SetString(const PString& section, const PString& key, const PString& value)
{
  LockedIni file(m_filename, true);
  file.Ini().Set(section.AsStdString(), key.AsStdString(), value.AsStdString());
  file.Save();
}

#endif

PConfig::PConfig(const PString& filename, const PString& defaultSection)
  : m_filename(AbsolutePath(filename)), m_section(defaultSection)
{
}

PConfig::~PConfig() = default;

PStringArray PConfig::GetKeys() const { return GetKeys(m_section); }
bool PConfig::HasKey(const PString& key) const { return HasKey(m_section, key); }
void PConfig::DeleteKey(const PString& key) { DeleteKey(m_section, key); }

PString PConfig::GetString(const PString& key, const PString& dflt) const
{
  return GetString(m_section, key, dflt);
}

void PConfig::SetString(const PString& key, const PString& value)
{
  SetString(m_section, key, value);
}

long PConfig::GetInteger(const PString& key, long dflt) const
{
  return GetInteger(m_section, key, dflt);
}

long PConfig::GetInteger(const PString& section, const PString& key, long dflt) const
{
  // dflt is used only when the key is absent; a present but empty or non-numeric value is still
  // parsed. HasKey and GetString each open and lock the file separately.
  if (!HasKey(section, key))
    return dflt;
  return GetString(section, key, PString()).AsInteger();
}

void PConfig::SetInteger(const PString& key, long value)
{
  SetInteger(m_section, key, value);
}

void PConfig::SetInteger(const PString& section, const PString& key, long value)
{
  SetString(section, key, PString(value));
}

bool PConfig::GetBoolean(const PString& key, bool dflt) const
{
  return GetBoolean(m_section, key, dflt);
}

bool PConfig::GetBoolean(const PString& section, const PString& key, bool dflt) const
{
  if (!HasKey(section, key))
    return dflt;
  // True when the first character is t, T, y or Y ("yes", "True"); any other value is read as an
  // integer and is true when nonzero.
  const PString value = GetString(section, key, PString()).Trim();
  const char first = value[0];
  if (first == 't' || first == 'T' || first == 'y' || first == 'Y')
    return true;
  return value.AsInteger() != 0;
}

void PConfig::SetBoolean(const PString& key, bool value)
{
  SetBoolean(m_section, key, value);
}

void PConfig::SetBoolean(const PString& section, const PString& key, bool value)
{
  // Stored as "1" or "0", which GetBoolean reads back through its integer path.
  SetString(section, key, value ? "1" : "0");
}
