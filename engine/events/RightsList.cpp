#include "RightsList.h"

CRightsList::CRightsList(const PString& text)
{
  const char* p = text.GetPointer();
  while (*p != '\0') {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    // One run of digits is one id; a run beyond 32 bits is nobody's.
    uint64_t value = 0;
    bool tooLarge = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (!tooLarge) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        tooLarge = value > UINT32_MAX;
      }
    }
    if (!tooLarge)
      m_ids.insert(static_cast<uint32_t>(value));
  }
}

bool CRightsList::Holds(int memberId) const
{
  return m_ids.count(static_cast<uint32_t>(memberId)) != 0;
}
