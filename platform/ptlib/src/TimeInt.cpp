/*
 * Formats millisecond intervals and does arithmetic on wall-clock times. PTimeInterval keeps
 * milliseconds in m_ms; PTime keeps microseconds since the system clock's epoch in m_us. Mixing
 * the two scales by 1000, and a microsecond difference is truncated toward zero when it becomes
 * milliseconds. Calendar fields come from LocalTime, which converts in the local time zone, and
 * each getter runs its own conversion.
 */
#include <ptlib/timeint.h>

#include <chrono>
#include <ostream>

unsigned long PTimeInterval::GetInterval() const
{
  // Clamps into the unsigned 32-bit range: a negative interval gives 0 and 5000000000 ms gives
  // 0xFFFFFFFF.
  if (m_ms <= 0)
    return 0;
  if (m_ms >= 0xFFFFFFFFLL)
    return 0xFFFFFFFFUL;
  return static_cast<unsigned long>(m_ms);
}

PString PTimeInterval::AsString() const
{
  const long long ms = m_ms < 0 ? -m_ms : m_ms;
  // The sign is written separately so that -1500 ms prints as "-1.500" rather than putting a minus
  // on both parts.
  return psprintf("%s%lld.%03lld", m_ms < 0 ? "-" : "", ms / 1000, ms % 1000);
}

std::ostream& operator<<(std::ostream& strm, const PTimeInterval& interval)
{
  return strm << interval.AsString();
}

PTime::PTime()
  : m_us(std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch()).count())
{
}

PTime::PTime(time_t seconds, long microseconds)
  : m_us(static_cast<PInt64>(seconds) * 1000000 + microseconds)
{
}

PTimeInterval PTime::operator-(const PTime& earlier) const
{
  // Division truncates toward zero, so times 2500 µs apart give 2 ms.
  return PTimeInterval((m_us - earlier.m_us) / 1000);
}

PTime PTime::operator+(const PTimeInterval& interval) const
{
  PTime t(*this);
  t.m_us += interval.GetMilliSeconds() * 1000;
  return t;
}

PTime PTime::operator-(const PTimeInterval& interval) const
{
  PTime t(*this);
  t.m_us -= interval.GetMilliSeconds() * 1000;
  return t;
}

struct tm PTime::LocalTime() const
{
  const time_t seconds = GetTimeInSeconds();
  struct tm local = {};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

PString PTime::AsString() const
{
  const struct tm t = LocalTime();
  // The fraction is milliseconds from GetMicrosecond, so 123456 µs prints as ".123".
  return psprintf("%04d/%02d/%02d %02d:%02d:%02d.%03ld", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, GetMicrosecond() / 1000);
}

// Each getter converts again, so reading several fields costs one LocalTime call apiece.
int PTime::GetYear() const { return LocalTime().tm_year + 1900; }
int PTime::GetMonth() const { return LocalTime().tm_mon + 1; }
int PTime::GetDay() const { return LocalTime().tm_mday; }
int PTime::GetHour() const { return LocalTime().tm_hour; }
int PTime::GetMinute() const { return LocalTime().tm_min; }
int PTime::GetSecond() const { return LocalTime().tm_sec; }
