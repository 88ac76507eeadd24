// Time intervals (milliseconds) and points in time.
#ifndef PTLIB_TIMEINT_H
#define PTLIB_TIMEINT_H

#include <ctime>
#include <iosfwd>

#include <ptlib/pstring.h>

class PTimeInterval
{
public:
  constexpr PTimeInterval(long long milliseconds = 0) : m_ms(milliseconds) {}
  constexpr PTimeInterval(long long milliseconds, long seconds, long minutes = 0,
                          long hours = 0, int days = 0)
    : m_ms(milliseconds + 1000LL * (seconds + 60LL * (minutes + 60LL * (hours + 24LL * days)))) {}

  constexpr long long GetMilliSeconds() const { return m_ms; }
  // Whole seconds, truncated toward zero.
  constexpr long GetSeconds() const { return static_cast<long>(m_ms / 1000); }
  constexpr long GetMinutes() const { return static_cast<long>(m_ms / 60000); }
  // The interval clipped to the range of a 32-bit millisecond count, as the
  // system's waiting calls take it.
  unsigned long GetInterval() const;
  void SetInterval(long long milliseconds) { m_ms = milliseconds; }

  constexpr PTimeInterval operator+(const PTimeInterval& o) const { return PTimeInterval(m_ms + o.m_ms); }
  constexpr PTimeInterval operator-(const PTimeInterval& o) const { return PTimeInterval(m_ms - o.m_ms); }
  constexpr PTimeInterval operator-() const { return PTimeInterval(-m_ms); }
  constexpr PTimeInterval operator*(int factor) const { return PTimeInterval(m_ms * factor); }
  constexpr PTimeInterval operator/(int divisor) const { return PTimeInterval(m_ms / divisor); }
  PTimeInterval& operator+=(const PTimeInterval& o) { m_ms += o.m_ms; return *this; }
  PTimeInterval& operator-=(const PTimeInterval& o) { m_ms -= o.m_ms; return *this; }

  constexpr bool operator==(const PTimeInterval& o) const { return m_ms == o.m_ms; }
  constexpr bool operator!=(const PTimeInterval& o) const { return m_ms != o.m_ms; }
  constexpr bool operator<(const PTimeInterval& o) const { return m_ms < o.m_ms; }
  constexpr bool operator>(const PTimeInterval& o) const { return m_ms > o.m_ms; }
  constexpr bool operator<=(const PTimeInterval& o) const { return m_ms <= o.m_ms; }
  constexpr bool operator>=(const PTimeInterval& o) const { return m_ms >= o.m_ms; }

  // Decimal seconds with milliseconds, "12.345".
  PString AsString() const;

private:
  long long m_ms;
};

// As AsString writes it.
std::ostream& operator<<(std::ostream& strm, const PTimeInterval& interval);

// 0x7FFFFFFF ms: waits and channel time-outs of this length never run out.
inline constexpr PTimeInterval PMaxTimeInterval(0x7FFFFFFF);

// A point in wall-clock time, kept with microseconds.
class PTime
{
public:
  PTime();                           // now
  PTime(time_t seconds, long microseconds = 0);

  // Whole seconds since 1970-01-01 00:00:00 UTC.
  time_t GetTimeInSeconds() const { return static_cast<time_t>(m_us / 1000000); }
  long GetMicrosecond() const { return static_cast<long>(m_us % 1000000); }
  PInt64 GetTimestamp() const { return m_us; }  // microseconds since 1970

  // Difference in milliseconds (truncated); GetSeconds() of it counts whole
  // seconds.
  PTimeInterval operator-(const PTime& earlier) const;
  PTime operator+(const PTimeInterval& interval) const;
  PTime operator-(const PTimeInterval& interval) const;

  bool operator==(const PTime& o) const { return m_us == o.m_us; }
  bool operator!=(const PTime& o) const { return m_us != o.m_us; }
  bool operator<(const PTime& o) const { return m_us < o.m_us; }
  bool operator>(const PTime& o) const { return m_us > o.m_us; }
  bool operator<=(const PTime& o) const { return m_us <= o.m_us; }
  bool operator>=(const PTime& o) const { return m_us >= o.m_us; }

  // Local time, "yyyy/mm/dd hh:mm:ss.mmm".
  PString AsString() const;
  int GetYear() const;
  int GetMonth() const;   // 1..12
  int GetDay() const;     // 1..31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;

private:
  struct tm LocalTime() const;
  PInt64 m_us;
};

#endif
