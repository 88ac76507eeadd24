#include "DriverJob.h"

#include <cstdio>

namespace driverside {

std::u16string PageFile(const std::u16string& folder, uint32_t jobId, uint32_t page)
{
  char digits[32];
  const unsigned long long number = static_cast<unsigned long long>(jobId) * 10000ull + page + 1ull;
  std::snprintf(digits, sizeof(digits), "%08llu.jpg", number);
  std::u16string path = folder;
  if (!path.empty() && path.back() != u'\\')
    path += u'\\';
  for (const char* c = digits; *c; ++c)
    path += static_cast<char16_t>(*c);
  return path;
}

std::vector<AgentEvent> Events(uint32_t printId, uint32_t jobId, uint32_t pages, uint32_t written, int32_t error)
{
  std::vector<AgentEvent> events;
  events.push_back({kJobId, printId, static_cast<int32_t>(jobId)});
  events.push_back({kTotalPages, printId, static_cast<int32_t>(pages)});
  for (uint32_t page = 1; page <= written && page <= pages; ++page)
    events.push_back({kPageNumber, printId, static_cast<int32_t>(page)});
  if (written < pages)
    events.push_back({kPrintFailed, printId, error});
  else
    events.push_back({kPrintFinished, printId, static_cast<int32_t>(pages)});
  return events;
}

}  // namespace driverside
