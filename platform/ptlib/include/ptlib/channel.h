// Channels: byte streams with read and write time-outs and error reporting
// per error group.
#ifndef PTLIB_CHANNEL_H
#define PTLIB_CHANNEL_H

#include <atomic>
#include <shared_mutex>

#include <ptlib/mutex.h>
#include <ptlib/pstring.h>
#include <ptlib/timeint.h>

// A reader-writer lock for the channel's inner pointers. The runtime's
// shared mutex on Windows takes two semaphores and more on first use and,
// having no destructor of its own, never gives them back: every socket a
// program ever opened would keep them. This one is the system's slim
// reader-writer lock there, which holds no system object at all.
class PChannelPointerLock
{
public:
  PChannelPointerLock() = default;
  PChannelPointerLock(const PChannelPointerLock&) = delete;
  PChannelPointerLock& operator=(const PChannelPointerLock&) = delete;

  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

private:
#ifdef _WIN32
  void* m_lock = nullptr;  // an SRWLOCK, which is all zero when free
#else
  std::shared_mutex m_lock;
#endif
};

class PChannel : public PObject
{
public:
  enum Errors {
    NoError,
    NotFound,
    FileExists,
    DiskFull,
    AccessDenied,
    DeviceInUse,
    BadParameter,
    NoMemory,
    NotOpen,
    Timeout,
    Interrupted,
    BufferTooSmall,
    Miscellaneous,
    ProtocolFailure,
    NumNormalisedErrors
  };

  enum ErrorGroup {
    LastReadError,
    LastWriteError,
    LastGeneralError,
    NumErrorGroups
  };

  PChannel();
  PChannel(const PChannel&) = delete;
  PChannel& operator=(const PChannel&) = delete;
  ~PChannel() override;

  virtual bool IsOpen() const;
  virtual bool Close();

  // Reads up to len bytes: at least one byte, or false. A read that runs into
  // the read time-out fails (Timeout), and so does the end of the stream
  // (last read count 0, error NoError).
  virtual bool Read(void* buf, PINDEX len);
  PINDEX GetLastReadCount() const { return m_lastReadCount; }
  // Reads until len bytes have arrived; the count is what arrived.
  bool ReadBlock(void* buf, PINDEX len);
  // Writes all len bytes, or false; the last write count is what went out.
  virtual bool Write(const void* buf, PINDEX len);
  PINDEX GetLastWriteCount() const { return m_lastWriteCount; }

  // PMaxTimeInterval (the default) waits without end; 0 does not wait.
  void SetReadTimeout(const PTimeInterval& timeout) { m_readTimeout = timeout.GetMilliSeconds(); }
  PTimeInterval GetReadTimeout() const { return PTimeInterval(m_readTimeout); }
  void SetWriteTimeout(const PTimeInterval& timeout) { m_writeTimeout = timeout.GetMilliSeconds(); }
  PTimeInterval GetWriteTimeout() const { return PTimeInterval(m_writeTimeout); }

  // The normalised error, the system's error number (errno natively, the
  // Win32 or Winsock error number on Windows) and its text, for the last
  // read, the last write or the last operation of any kind.
  Errors GetErrorCode(ErrorGroup group = LastGeneralError) const;
  int GetErrorNumber(ErrorGroup group = LastGeneralError) const;
  PString GetErrorText(ErrorGroup group = LastGeneralError) const;
  static PString GetErrorText(Errors code, int osError = 0);

  // Records an error for the group and as the general error; true only for
  // NoError, so that a failing call may end with it.
  bool SetErrorValues(Errors code, int osError, ErrorGroup group = LastGeneralError);
  // Maps a system error number to the normalised error.
  static Errors ErrorFromOSError(int osError);

protected:
  void SetLastReadCount(PINDEX count) { m_lastReadCount = count; }
  void SetLastWriteCount(PINDEX count) { m_lastWriteCount = count; }

private:
  // A reading and a writing thread may use one channel at the same time.
  std::atomic<int> m_errorCode[NumErrorGroups];
  std::atomic<int> m_errorNumber[NumErrorGroups];
  std::atomic<PINDEX> m_lastReadCount{0};
  std::atomic<PINDEX> m_lastWriteCount{0};
  std::atomic<long long> m_readTimeout;
  std::atomic<long long> m_writeTimeout;
};

// A channel that reads and writes through another channel. Reads and writes
// hold the channel's own lock shared; Close closes the inner channel under it
// (which wakes a thread blocked in a read) and then detaches or deletes the
// inner channel while holding it alone.
class PIndirectChannel : public PChannel
{
public:
  PIndirectChannel();
  ~PIndirectChannel() override;

  bool IsOpen() const override;
  bool Close() override;
  bool Read(void* buf, PINDEX len) override;
  bool Write(const void* buf, PINDEX len) override;
  // The indirect channel's own time-outs are handed to the inner channel at
  // each read and write.

  // Reads and writes go through channel from now on; with autoDelete the
  // indirect channel deletes it when closed or destroyed. A previous inner
  // channel is closed first.
  bool Open(PChannel* channel, bool autoDelete = true);
  bool Open(PChannel* readChannel, PChannel* writeChannel,
            bool autoDeleteRead = true, bool autoDeleteWrite = true);

  PChannel* GetReadChannel() const { return m_readChannel; }
  PChannel* GetWriteChannel() const { return m_writeChannel; }

protected:
  // Taken shared by Read and Write, exclusively while the inner channels are
  // replaced or deleted.
  mutable PChannelPointerLock m_channelPointerMutex;

private:
  void CloseAndDetach();

  PChannel* m_readChannel = nullptr;
  PChannel* m_writeChannel = nullptr;
  bool m_readAutoDelete = false;
  bool m_writeAutoDelete = false;
};

#endif
