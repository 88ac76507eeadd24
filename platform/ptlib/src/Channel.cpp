/*
 * Keeps the error state shared by all channels and gives a base channel that is never open, plus
 * an indirect channel that forwards reads and writes to one or two inner channels. Errors are
 * stored per group (read, write, general), and every recorded error is also copied into the
 * general group, so that group always holds the latest error from any operation. The indirect
 * channel guards its inner pointers with a reader/writer lock: Read, Write, IsOpen and the first
 * half of Close hold it shared for the whole inner call, while Open and CloseAndDetach hold it
 * exclusively to swap or delete the inner channels.
 */
#include <ptlib/channel.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#endif

#ifdef _WIN32
// The lock methods below treat m_lock's storage as an SRWLOCK, which is only sound while an
// SRWLOCK is exactly one pointer wide.
static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

// These four methods give PChannelPointerLock the lock and lock_shared interface that
// std::unique_lock and std::shared_lock call.
void PChannelPointerLock::lock() { ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_lock)); }
void PChannelPointerLock::unlock() { ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_lock)); }
void PChannelPointerLock::lock_shared() { ::AcquireSRWLockShared(reinterpret_cast<PSRWLOCK>(&m_lock)); }
void PChannelPointerLock::unlock_shared() { ::ReleaseSRWLockShared(reinterpret_cast<PSRWLOCK>(&m_lock)); }
#else
void PChannelPointerLock::lock() { m_lock.lock(); }
void PChannelPointerLock::unlock() { m_lock.unlock(); }
void PChannelPointerLock::lock_shared() { m_lock.lock_shared(); }
void PChannelPointerLock::unlock_shared() { m_lock.unlock_shared(); }
#endif

// Timeouts start at the largest interval in milliseconds, and every error group starts at NoError
// with OS number 0.
PChannel::PChannel()
  : m_readTimeout(PMaxTimeInterval.GetMilliSeconds()),
    m_writeTimeout(PMaxTimeInterval.GetMilliSeconds())
{
  for (int i = 0; i < NumErrorGroups; ++i) {
    m_errorCode[i] = NoError;
    m_errorNumber[i] = 0;
  }
}

PChannel::~PChannel() = default;

// The base channel is never open, so the base Close, Read and Write all report NotOpen.
bool PChannel::IsOpen() const
{
  return false;
}

// SetErrorValues returns true only for NoError, so this always returns false after recording
// NotOpen.
bool PChannel::Close()
{
  return SetErrorValues(NotOpen, 0);
}

bool PChannel::Read(void*, PINDEX)
{
  SetLastReadCount(0);
  return SetErrorValues(NotOpen, 0, LastReadError);
}

bool PChannel::Write(const void*, PINDEX)
{
  SetLastWriteCount(0);
  return SetErrorValues(NotOpen, 0, LastWriteError);
}

// Each Read is asked only for the bytes still missing, and counts are summed: with len 10 and
// reads of 4 then 6, done ends at 10. On failure the last read count is the total gathered so far,
// not the size of the failing call.
bool PChannel::ReadBlock(void* buf, PINDEX len)
{
  PINDEX done = 0;
  while (done < len) {
    if (!Read(static_cast<char*>(buf) + done, len - done)) {
      SetLastReadCount(done);
      return false;
    }
    done += GetLastReadCount();
  }
  SetLastReadCount(done);
  return true;
}

// A group outside the valid range falls back to the general group, the same rule SetErrorValues
// and GetErrorNumber use.
PChannel::Errors PChannel::GetErrorCode(ErrorGroup group) const
{
  if (group < 0 || group >= NumErrorGroups)
    group = LastGeneralError;
  return static_cast<Errors>(m_errorCode[group].load());
}

int PChannel::GetErrorNumber(ErrorGroup group) const
{
  if (group < 0 || group >= NumErrorGroups)
    group = LastGeneralError;
  return m_errorNumber[group];
}

PString PChannel::GetErrorText(ErrorGroup group) const
{
  return GetErrorText(GetErrorCode(group), GetErrorNumber(group));
}

// A nonzero OS error wins over the normalised code. On Windows the system message is used with
// trailing newlines, carriage returns and spaces cut, and a message with no text left becomes
// "Error N". Elsewhere strerror gives the text.
PString PChannel::GetErrorText(Errors code, int osError)
{
  if (osError != 0) {
#ifdef _WIN32
    char buffer[512];
    DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(osError), 0, buffer, sizeof(buffer), nullptr);
    while (len > 0 && (buffer[len - 1] == '\n' || buffer[len - 1] == '\r' || buffer[len - 1] == ' '))
      --len;
    if (len > 0)
      return PString(buffer, static_cast<PINDEX>(len));
    return psprintf("Error %d", osError);
#else
    return PString(std::strerror(osError));
#endif
  }
  // The table is indexed by the Errors value, so its order must follow the enumeration, and its
  // size is held to NumNormalisedErrors.
  static const char* const texts[NumNormalisedErrors] = {
    "No error",
    "File not found",
    "File already exists",
    "Disk full",
    "Access denied",
    "Device in use",
    "Invalid parameter",
    "Out of memory",
    "Channel not open",
    "Timed out",
    "Interrupted",
    "Buffer too small",
    "Miscellaneous",
    "Protocol failure"
  };
  // A code outside the table, such as a negative one, is shown as its number instead of indexing
  // past the array.
  if (code < 0 || code >= NumNormalisedErrors)
    return psprintf("Error %d", static_cast<int>(code));
  return PString(texts[code]);
}

// The group and the general group are both written, so after SetErrorValues(Timeout, 0,
// LastReadError) the read and general groups both hold Timeout and the call returns false. Callers
// return its result directly to fail with the error set.
bool PChannel::SetErrorValues(Errors code, int osError, ErrorGroup group)
{
  if (group < 0 || group >= NumErrorGroups)
    group = LastGeneralError;
  m_errorCode[group] = code;
  m_errorNumber[group] = osError;
  m_errorCode[LastGeneralError] = code;
  m_errorNumber[LastGeneralError] = osError;
  return code == NoError;
}

// Maps a native error number to the portable codes; 0 is NoError and any number not listed becomes
// Miscellaneous. On Windows both Win32 and Winsock numbers are accepted in the same switch.
PChannel::Errors PChannel::ErrorFromOSError(int osError)
{
  switch (osError) {
    case 0:
      return NoError;
#ifdef _WIN32
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return DiskFull;
    case ERROR_ACCESS_DENIED:
    case WSAEACCES:
      return AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case WSAEADDRINUSE:
      return DeviceInUse;
    case ERROR_INVALID_PARAMETER:
    case WSAEINVAL:
    case WSAEFAULT:
    case WSAEAFNOSUPPORT:
    case WSAEADDRNOTAVAIL:
      return BadParameter;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case WSAENOBUFS:
      return NoMemory;
    case ERROR_INVALID_HANDLE:
    case WSAENOTSOCK:
    case WSAEBADF:
    case WSAESHUTDOWN:
      return NotOpen;
    case WAIT_TIMEOUT:
    case WSAETIMEDOUT:
      return Timeout;
    case WSAEINTR:
    case ERROR_OPERATION_ABORTED:
      return Interrupted;
    case ERROR_INSUFFICIENT_BUFFER:
    case WSAEMSGSIZE:
      return BufferTooSmall;
#else
    case ENOENT:
      return NotFound;
    case EEXIST:
      return FileExists;
    case ENOSPC:
      return DiskFull;
    case EACCES:
    case EPERM:
      return AccessDenied;
    case EBUSY:
    case EADDRINUSE:
      return DeviceInUse;
    case EINVAL:
    case EFAULT:
    case EAFNOSUPPORT:
    case EADDRNOTAVAIL:
      return BadParameter;
    case ENOMEM:
    case ENOBUFS:
      return NoMemory;
    case EBADF:
    case ENOTSOCK:
      return NotOpen;
    case ETIMEDOUT:
      return Timeout;
    case EINTR:
      return Interrupted;
    case EMSGSIZE:
      return BufferTooSmall;
#endif
    default:
      return Miscellaneous;
  }
}

// ---- PIndirectChannel -----------------------------------------------------

PIndirectChannel::PIndirectChannel() = default;

// Closing here also detaches the inner channels and deletes those flagged for auto-delete.
PIndirectChannel::~PIndirectChannel()
{
  Close();
}

// The indirect channel counts as open when either inner channel is open.
bool PIndirectChannel::IsOpen() const
{
  std::shared_lock<PChannelPointerLock> lock(m_channelPointerMutex);
  return (m_readChannel != nullptr && m_readChannel->IsOpen()) ||
         (m_writeChannel != nullptr && m_writeChannel->IsOpen());
}

// The outer read timeout is pushed into the inner channel on every call, so a changed timeout
// applies from the next read. The shared lock stays held across the inner Read, so Open and
// CloseAndDetach wait until it returns, and the inner count and read error are copied back.
bool PIndirectChannel::Read(void* buf, PINDEX len)
{
  std::shared_lock<PChannelPointerLock> lock(m_channelPointerMutex);
  if (m_readChannel == nullptr) {
    SetLastReadCount(0);
    return SetErrorValues(NotOpen, 0, LastReadError);
  }
  m_readChannel->SetReadTimeout(GetReadTimeout());
  const bool ok = m_readChannel->Read(buf, len);
  SetLastReadCount(m_readChannel->GetLastReadCount());
  SetErrorValues(m_readChannel->GetErrorCode(LastReadError),
                 m_readChannel->GetErrorNumber(LastReadError), LastReadError);
  return ok;
}

// Mirrors Read for the write side: write timeout copied in, inner count and write error copied
// back, shared lock held for the whole call.
bool PIndirectChannel::Write(const void* buf, PINDEX len)
{
  std::shared_lock<PChannelPointerLock> lock(m_channelPointerMutex);
  if (m_writeChannel == nullptr) {
    SetLastWriteCount(0);
    return SetErrorValues(NotOpen, 0, LastWriteError);
  }
  m_writeChannel->SetWriteTimeout(GetWriteTimeout());
  const bool ok = m_writeChannel->Write(buf, len);
  SetLastWriteCount(m_writeChannel->GetLastWriteCount());
  SetErrorValues(m_writeChannel->GetErrorCode(LastWriteError),
                 m_writeChannel->GetErrorNumber(LastWriteError), LastWriteError);
  return ok;
}

// Runs in two steps: the inner channels are closed under the shared lock, then CloseAndDetach
// takes the exclusive lock, which it can only get once blocked readers and writers have returned.
// A channel used for both directions is closed once. It returns true when any inner channel was
// open, else it records NotOpen and returns false.
bool PIndirectChannel::Close()
{
  bool wasOpen = false;
  {
    // Shared: a reader blocked in the inner channel holds the lock shared too,
    // and closing the inner channel is what wakes it.
    std::shared_lock<PChannelPointerLock> lock(m_channelPointerMutex);
    if (m_readChannel != nullptr) {
      wasOpen = m_readChannel->IsOpen() || wasOpen;
      m_readChannel->Close();
    }
    if (m_writeChannel != nullptr && m_writeChannel != m_readChannel) {
      wasOpen = m_writeChannel->IsOpen() || wasOpen;
      m_writeChannel->Close();
    }
  }
  CloseAndDetach();
  return wasOpen ? true : SetErrorValues(NotOpen, 0);
}

// The pointers are cleared before deleting. When one channel serves both directions it is closed
// and deleted once, and only the read auto-delete flag decides whether it is deleted.
void PIndirectChannel::CloseAndDetach()
{
  std::unique_lock<PChannelPointerLock> lock(m_channelPointerMutex);
  PChannel* readChannel = m_readChannel;
  PChannel* writeChannel = m_writeChannel;
  const bool readAutoDelete = m_readAutoDelete;
  const bool writeAutoDelete = m_writeAutoDelete;
  m_readChannel = nullptr;
  m_writeChannel = nullptr;
  if (readChannel != nullptr) {
    readChannel->Close();
    if (readAutoDelete)
      delete readChannel;
  }
  if (writeChannel != nullptr && writeChannel != readChannel) {
    writeChannel->Close();
    if (writeAutoDelete)
      delete writeChannel;
  }
}

// One channel serves both directions, with the same auto-delete flag for each.
bool PIndirectChannel::Open(PChannel* channel, bool autoDelete)
{
  return Open(channel, channel, autoDelete, autoDelete);
}

bool PIndirectChannel::Open(PChannel* readChannel, PChannel* writeChannel,
                            bool autoDeleteRead, bool autoDeleteWrite)
{
  // Detaching runs first, under its own exclusive lock, because the lock taken on the next line
  // would block CloseAndDetach from getting it again.
  CloseAndDetach();
  std::unique_lock<PChannelPointerLock> lock(m_channelPointerMutex);
  m_readChannel = readChannel;
  m_writeChannel = writeChannel;
  m_readAutoDelete = autoDeleteRead;
  m_writeAutoDelete = autoDeleteWrite;
  // With both pointers null, BadParameter is recorded and false returned, though the auto-delete
  // flags are still stored.
  if (readChannel == nullptr && writeChannel == nullptr)
    return SetErrorValues(BadParameter, 0);
  // The error is cleared even when the inner channels are closed; the result tells whether either
  // inner channel is already open, and a closed one stays attached.
  SetErrorValues(NoError, 0);
  return (readChannel != nullptr && readChannel->IsOpen()) ||
         (writeChannel != nullptr && writeChannel->IsOpen());
}
