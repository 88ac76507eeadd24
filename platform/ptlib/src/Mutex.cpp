#include <ptlib/mutex.h>

#include <chrono>

namespace {

// Waits of PMaxTimeInterval or longer never run out.
bool IsEndless(const PTimeInterval& timeout)
{
  return timeout >= PMaxTimeInterval;
}

std::chrono::milliseconds AsDuration(const PTimeInterval& timeout)
{
  return std::chrono::milliseconds(timeout.GetMilliSeconds() < 0 ? 0 : timeout.GetMilliSeconds());
}

} // namespace

PMutex::PMutex() = default;
PMutex::~PMutex() = default;

void PMutex::Wait()
{
  m_mutex.lock();
}

bool PMutex::Wait(const PTimeInterval& timeout)
{
  if (IsEndless(timeout)) {
    m_mutex.lock();
    return true;
  }
  return m_mutex.try_lock_for(AsDuration(timeout));
}

void PMutex::Signal()
{
  m_mutex.unlock();
}

PSyncPoint::PSyncPoint() = default;
PSyncPoint::~PSyncPoint() = default;

void PSyncPoint::Signal()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signalled = true;
  m_changed.notify_one();
}

void PSyncPoint::Wait()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_signalled; });
  m_signalled = false;
}

bool PSyncPoint::Wait(const PTimeInterval& timeout)
{
  if (IsEndless(timeout)) {
    Wait();
    return true;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_changed.wait_for(lock, AsDuration(timeout), [this] { return m_signalled; }))
    return false;
  m_signalled = false;
  return true;
}
