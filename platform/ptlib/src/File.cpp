/*
 * Wraps a native file handle as a channel, with open modes and options mapped to Windows or POSIX
 * calls, plus path splitting, single-file tests and renames, and directory checks, creation and
 * removal. m_handle holds a HANDLE or a descriptor and is -1 while closed; Open sets it, Close
 * resets it, and Read, Write and the position calls fail with NotOpen while it is -1. Errors are
 * recorded through the channel error groups, with native numbers mapped by ErrorFromOSError.
 * Directory paths carry a trailing separator, which the helpers strip before each OS call.
 */
#include <ptlib/file.h>

#include <cerrno>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// On Windows both slash kinds separate path parts; elsewhere only '/'.
bool IsSeparator(char c)
{
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

#ifdef _WIN32
const char kSeparator = '\\';
const char kSeparators[] = "\\/";
#else
const char kSeparator = '/';
const char kSeparators[] = "/";
#endif

// Index just after the last separator (0 when none), after any drive.
PINDEX NameStart(const PString& path)
{
  PINDEX start = 0;
  for (PINDEX i = 0; i < path.GetLength(); ++i)
    if (IsSeparator(path[i]) || (i == 1 && path[1] == ':'))
      start = i + 1;
  return start;
}

} // namespace

// ---- PFilePath ------------------------------------------------------------

PString PFilePath::GetDirectory() const
{
  // The directory keeps its trailing separator: "/tmp/x" gives "/tmp/".
  return Left(NameStart(*this));
}

PString PFilePath::GetFileName() const
{
  return Mid(NameStart(*this));
}

// A name whose only dot is at index 0, such as ".profile", counts as having no extension, so the
// title is the whole name. For "a.tar.gz" the title is "a.tar".
PString PFilePath::GetTitle() const
{
  const PString name = GetFileName();
  const PINDEX dot = name.FindLast('.');
  return dot == P_MAX_INDEX || dot == 0 ? name : name.Left(dot);
}

PString PFilePath::GetType() const
{
  // The type includes its dot: "a.tar.gz" gives ".gz", and ".profile" gives an empty string.
  const PString name = GetFileName();
  const PINDEX dot = name.FindLast('.');
  return dot == P_MAX_INDEX || dot == 0 ? PString() : name.Mid(dot);
}

PString PFilePath::GetVolume() const
{
#ifdef _WIN32
  // Only a drive-letter prefix counts as a volume, so network paths and all POSIX paths give an
  // empty string.
  if (GetLength() >= 2 && (*this)[1] == ':')
    return Left(2);
#endif
  return PString();
}

// ---- PFile ----------------------------------------------------------------

PFile::PFile() = default;

PFile::PFile(const PFilePath& path, OpenMode mode, int options)
{
  // The result of Open is dropped here; callers check IsOpen or the error code.
  Open(path, mode, options);
}

PFile::~PFile()
{
  if (IsOpen())
    Close();
}

#ifdef _WIN32
static HANDLE Win(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
#endif

// A file already open is closed first, and m_path is set even when the open fails. ModeDefault
// means MustExist for read-only and Create plus Truncate otherwise.
bool PFile::Open(const PFilePath& path, OpenMode mode, int options)
{
  if (IsOpen())
    Close();
  m_path = path;
  if (options == ModeDefault)
    options = mode == ReadOnly ? MustExist : (Create | Truncate);
#ifdef _WIN32
  DWORD access = mode == ReadOnly ? GENERIC_READ : (mode == WriteOnly ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE);
  DWORD disposition;
  // On Windows Exclusive wins over the other options, then Create picks CREATE_ALWAYS or
  // OPEN_ALWAYS by Truncate, and without Create, Truncate picks TRUNCATE_EXISTING.
  if ((options & Exclusive) != 0)
    disposition = CREATE_NEW;
  else if ((options & Create) != 0)
    disposition = (options & Truncate) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  else
    disposition = (options & Truncate) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
  const HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return SetErrorValues(ErrorFromOSError(static_cast<int>(GetLastError())), static_cast<int>(GetLastError()));
  m_handle = reinterpret_cast<intptr_t>(h);
#else
  int flags = mode == ReadOnly ? O_RDONLY : (mode == WriteOnly ? O_WRONLY : O_RDWR);
  if ((options & Create) != 0)
    flags |= O_CREAT;
  if ((options & Truncate) != 0)
    flags |= O_TRUNC;
  if ((options & Exclusive) != 0)
    flags |= O_CREAT | O_EXCL;
  // O_CLOEXEC keeps the descriptor out of child processes started by exec.
  const int fd = ::open(path, flags | O_CLOEXEC, 0644);
  if (fd < 0)
    return SetErrorValues(ErrorFromOSError(errno), errno);
  m_handle = fd;
#endif
  return SetErrorValues(NoError, 0);
}

bool PFile::IsOpen() const
{
  return m_handle != -1;
}

bool PFile::Close()
{
  if (!IsOpen())
    return SetErrorValues(NotOpen, 0);
#ifdef _WIN32
  const bool ok = CloseHandle(Win(m_handle)) != 0;
  const int err = ok ? 0 : static_cast<int>(GetLastError());
#else
  const bool ok = ::close(static_cast<int>(m_handle)) == 0;
  const int err = ok ? 0 : errno;
#endif
  // The handle is marked closed even when closing fails, so a later Close or the destructor never
  // closes it again.
  m_handle = -1;
  return ok ? SetErrorValues(NoError, 0) : SetErrorValues(ErrorFromOSError(err), err);
}

// One OS read is made, which may return fewer bytes than asked; ReadBlock loops for a full block.
// At end of file the count is 0 and the read error is NoError but false is returned, so the error
// code is what tells end of file from a failure. A zero length succeeds.
bool PFile::Read(void* buf, PINDEX len)
{
  SetLastReadCount(0);
  if (!IsOpen())
    return SetErrorValues(NotOpen, 0, LastReadError);
  if (len < 0 || (buf == nullptr && len > 0))
    return SetErrorValues(BadParameter, 0, LastReadError);
#ifdef _WIN32
  DWORD got = 0;
  if (!ReadFile(Win(m_handle), buf, static_cast<DWORD>(len), &got, nullptr)) {
    const int err = static_cast<int>(GetLastError());
    return SetErrorValues(ErrorFromOSError(err), err, LastReadError);
  }
  const PINDEX count = static_cast<PINDEX>(got);
#else
  ssize_t got;
  do
    got = ::read(static_cast<int>(m_handle), buf, static_cast<size_t>(len));
  while (got < 0 && errno == EINTR);
  if (got < 0)
    return SetErrorValues(ErrorFromOSError(errno), errno, LastReadError);
  const PINDEX count = static_cast<PINDEX>(got);
#endif
  SetLastReadCount(count);
  SetErrorValues(NoError, 0, LastReadError);
  return count > 0 || len == 0;  // the end of the file fails the read
}

// Loops until every byte is written, continuing after short writes; a write of zero bytes is
// reported as DiskFull. On failure the write count is the bytes already written.
bool PFile::Write(const void* buf, PINDEX len)
{
  SetLastWriteCount(0);
  if (!IsOpen())
    return SetErrorValues(NotOpen, 0, LastWriteError);
  if (len < 0 || (buf == nullptr && len > 0))
    return SetErrorValues(BadParameter, 0, LastWriteError);
  PINDEX done = 0;
  while (done < len) {
#ifdef _WIN32
    DWORD put = 0;
    if (!WriteFile(Win(m_handle), static_cast<const char*>(buf) + done, static_cast<DWORD>(len - done), &put,
                   nullptr)) {
      const int err = static_cast<int>(GetLastError());
      SetLastWriteCount(done);
      return SetErrorValues(ErrorFromOSError(err), err, LastWriteError);
    }
#else
    const ssize_t put = ::write(static_cast<int>(m_handle), static_cast<const char*>(buf) + done,
                                static_cast<size_t>(len - done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      const int err = errno;
      SetLastWriteCount(done);
      return SetErrorValues(ErrorFromOSError(err), err, LastWriteError);
    }
#endif
    if (put == 0) {
      SetLastWriteCount(done);
      return SetErrorValues(DiskFull, 0, LastWriteError);
    }
    done += static_cast<PINDEX>(put);
  }
  SetLastWriteCount(done);
  return SetErrorValues(NoError, 0, LastWriteError);
}

// Returns -1 when closed or when the size cannot be read, and records no error.
PInt64 PFile::GetLength() const
{
  if (!IsOpen())
    return -1;
#ifdef _WIN32
  LARGE_INTEGER size;
  return GetFileSizeEx(Win(m_handle), &size) ? static_cast<PInt64>(size.QuadPart) : -1;
#else
  struct stat st;
  return ::fstat(static_cast<int>(m_handle), &st) == 0 ? static_cast<PInt64>(st.st_size) : -1;
#endif
}

// Returns -1 when closed or when the query fails.
PInt64 PFile::GetPosition() const
{
  if (!IsOpen())
    return -1;
#ifdef _WIN32
  LARGE_INTEGER zero, pos;
  zero.QuadPart = 0;
  return SetFilePointerEx(Win(m_handle), zero, &pos, FILE_CURRENT) ? static_cast<PInt64>(pos.QuadPart) : -1;
#else
  return static_cast<PInt64>(::lseek(static_cast<int>(m_handle), 0, SEEK_CUR));
#endif
}

// The position is absolute, counted from the start of the file.
bool PFile::SetPosition(PInt64 position)
{
  if (!IsOpen())
    return SetErrorValues(NotOpen, 0);
#ifdef _WIN32
  LARGE_INTEGER pos;
  pos.QuadPart = position;
  if (!SetFilePointerEx(Win(m_handle), pos, nullptr, FILE_BEGIN)) {
    const int err = static_cast<int>(GetLastError());
    return SetErrorValues(ErrorFromOSError(err), err);
  }
#else
  if (::lseek(static_cast<int>(m_handle), static_cast<off_t>(position), SEEK_SET) < 0)
    return SetErrorValues(ErrorFromOSError(errno), errno);
#endif
  return SetErrorValues(NoError, 0);
}

// Any existing entry counts, directories included.
bool PFile::Exists(const PFilePath& path)
{
#ifdef _WIN32
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st;
  return ::stat(path, &st) == 0;
#endif
}

bool PFile::Remove(const PFilePath& path)
{
#ifdef _WIN32
  return DeleteFileA(path) != 0;
#else
  return ::unlink(path) == 0;
#endif
}

// newName must be a bare name; it is placed in oldName's directory, and any separator in it makes
// the call fail. With force an existing target is replaced.
bool PFile::Rename(const PFilePath& oldName, const PString& newName, bool force)
{
  if (newName.IsEmpty())
    return false;
  // A separator byte that is the second byte of a two-byte character of
  // the ANSI code page is part of the name, not a separator.
  for (PINDEX i = 0; i < newName.GetLength(); ++i) {
#ifdef _WIN32
    // The byte after a lead byte is skipped, so a trail byte that equals a separator does not
    // reject the name.
    if (IsDBCSLeadByte(static_cast<BYTE>(newName[i])) && i + 1 < newName.GetLength()) {
      ++i;
      continue;
    }
#endif
    if (IsSeparator(newName[i]))
      return false;
  }
  const PString target = oldName.GetDirectory() + newName;
#ifdef _WIN32
  return MoveFileExA(oldName, target, force ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
#else
  // Without force, the hard link fails if the target name exists, and the old name is removed only
  // after the link succeeds; the result of that removal is not checked.
  if (force)
    return ::rename(oldName, target) == 0;
  // A hard link fails when the name is taken, so nothing is ever replaced.
  if (::link(oldName, target) != 0)
    return false;
  ::unlink(oldName);
  return true;
#endif
}

// ---- PDirectory -----------------------------------------------------------

namespace {

// An empty path stays empty instead of becoming a lone separator.
PString WithSeparator(const PString& path)
{
  if (path.IsEmpty() || IsSeparator(path[path.GetLength() - 1]))
    return path;
  return path + kSeparator;
}

// "/tmp//" becomes "/tmp"; "/" stays, and "C:\" keeps its separator because it is three characters
// with a colon at index 1.
PString WithoutSeparator(const PString& path)
{
  PString p = path;
  // Keep a root ("/", "C:\").
  while (p.GetLength() > 1 && IsSeparator(p[p.GetLength() - 1]) &&
         !(p.GetLength() == 3 && p[1] == ':'))
    p = p.Left(p.GetLength() - 1);
  return p;
}

// An existing entry counts as success, even a file; Create checks the result with Exists at the
// end.
bool MakeOneDirectory(const PString& path, int permissions)
{
#ifdef _WIN32
  (void)permissions;
  return CreateDirectoryA(path, nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  return ::mkdir(path, static_cast<mode_t>(permissions)) == 0 || errno == EEXIST;
#endif
}

} // namespace

// Starts as the current directory with a separator added, or "./" when it cannot be read.
PDirectory::PDirectory()
{
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD len = GetCurrentDirectoryA(sizeof(buffer), buffer);
  *static_cast<PString*>(this) = WithSeparator(len > 0 && len < sizeof(buffer) ? PString(buffer) : PString("."));
#else
  char buffer[4096];
  *static_cast<PString*>(this) = WithSeparator(getcwd(buffer, sizeof(buffer)) != nullptr ? PString(buffer) : PString("."));
#endif
}

PDirectory::PDirectory(const char* path) : PFilePath(WithSeparator(PString(path))) {}
PDirectory::PDirectory(const PString& path) : PFilePath(WithSeparator(path)) {}

// The trailing separator is stripped so "dir/" and "dir" test the same name; the entry must be a
// directory.
bool PDirectory::Exists(const PString& path)
{
  const PString p = WithoutSeparator(path);
  if (p.IsEmpty())
    return false;
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(p);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  struct stat st;
  return ::stat(p, &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

// Makes each missing ancestor, top down, then the path itself. For "/a/b/c" the loop visits "/a"
// and "/a/b", then the last call makes "/a/b/c"; starting at index 1 skips the root.
bool PDirectory::Create(const PString& path, int permissions)
{
  const PString p = WithoutSeparator(path);
  if (p.IsEmpty())
    return false;
  if (Exists(p))
    return true;
  // Each folder on the way, from the top; a network path's server and share
  // ("\\server\share") are there already.
  PINDEX first = 1;
  // For "\\srv\share\a", first is the separator after the share name, so the first prefix checked
  // is "\\srv\share", which is only tested and not created when present.
  if (p.GetLength() > 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    const PINDEX server = p.FindOneOf(kSeparators, 2);
    first = server == P_MAX_INDEX ? p.GetLength() : p.FindOneOf(kSeparators, server + 1);
    if (first == P_MAX_INDEX)
      first = p.GetLength();
  }
  for (PINDEX i = first; i < p.GetLength(); ++i) {
    // Doubled separators and the separator of "C:\" are skipped, so no empty part or bare drive is
    // created.
    if (!IsSeparator(p[i]) || IsSeparator(p[i - 1]) || (i == 2 && p[1] == ':'))
      continue;
    const PString part = p.Left(i);
    if (!Exists(part) && !MakeOneDirectory(part, permissions))
      return false;
  }
  // The final Exists check fails the call when a file already holds the name, which
  // MakeOneDirectory alone treats as success.
  return MakeOneDirectory(p, permissions) && Exists(p);
}

// The trailing separator is stripped before the call; the OS removes only empty directories.
bool PDirectory::Remove(const PString& path)
{
  const PString p = WithoutSeparator(path);
#ifdef _WIN32
  return RemoveDirectoryA(p) != 0;
#else
  return ::rmdir(p) == 0;
#endif
}
