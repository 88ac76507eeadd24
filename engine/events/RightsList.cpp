#include "RightsList.h"

#include <cstring>

namespace {

// 2^31: the largest magnitude a signed 32-bit id has.
const uint64_t kSignedLimit = 0x80000000u;

}  // namespace

CRightsList::CRightsList(const PString& text)
{
  const char* p = text.GetPointer();
  while (*p != '\0') {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    const bool afterMinus = p != text.GetPointer() && p[-1] == '-';
    const char* begin = p;
    // One run of digits is one id, or several written together when it is
    // too long for one.
    uint64_t value = 0;
    bool tooLarge = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (!tooLarge) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        tooLarge = value > UINT32_MAX;
      }
    }
    if (tooLarge) {
      m_joinedRuns.emplace_back(begin, static_cast<size_t>(p - begin));
      continue;
    }
    m_ids.insert(static_cast<uint32_t>(value));
    if (afterMinus && value <= kSignedLimit)
      m_ids.insert(static_cast<uint32_t>(0u - static_cast<uint32_t>(value)));
  }
}

bool CRightsList::Holds(int memberId) const
{
  const uint32_t id = static_cast<uint32_t>(memberId);
  if (m_ids.count(id) != 0)
    return true;
  if (m_joinedRuns.empty())
    return false;
  const std::string digits = std::to_string(id);
  for (const std::string& run : m_joinedRuns)
    if (run.find(digits) != std::string::npos)
      return true;
  return false;
}
