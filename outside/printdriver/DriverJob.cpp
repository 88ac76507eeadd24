/*
 * Builds a job's page image names and its list of agent events as plain functions, with no Windows
 * calls. The driver side calls StartEvents, PageEvent and EndEvent as the job runs, and Events
 * puts the same three steps together into one list.
 */
#include "DriverJob.h"

#include <cstdio>

namespace driverside {

std::u16string PageFile(const std::u16string& folder, uint32_t jobId, uint32_t page)
{
  char digits[32];
  // Computed in 64 bits so that the largest job id still fits. Job 37, page 9998 gives 379999,
  // printed as 00379999.jpg; %08llu pads to eight digits but never cuts longer numbers.
  const unsigned long long number = static_cast<unsigned long long>(jobId) * 10000ull + page + 1ull;
  std::snprintf(digits, sizeof(digits), "%08llu.jpg", number);
  std::u16string path = folder;
  // An empty folder gets no separator and yields the bare file name.
  if (!path.empty() && path.back() != u'\\')
    path += u'\\';
  for (const char* c = digits; *c; ++c)
    path += static_cast<char16_t>(*c);
  return path;
}

std::vector<AgentEvent> StartEvents(uint32_t printId, uint32_t jobId, uint32_t pages)
{
  return {{kJobId, printId, static_cast<int32_t>(jobId)}, {kTotalPages, printId, static_cast<int32_t>(pages)}};
}

AgentEvent PageEvent(uint32_t printId, uint32_t page)
{
  return {kPageNumber, printId, static_cast<int32_t>(page)};
}

AgentEvent EndEvent(uint32_t printId, uint32_t jobId, uint32_t pages, uint32_t written, int32_t error, bool cancelled)
{
  // A cancel takes precedence over both other ends, whatever was written.
  if (cancelled)
    return {kJobCancel, printId, static_cast<int32_t>(jobId)};
  if (written < pages)
    return {kPrintFailed, printId, error};
  return {kPrintFinished, printId, static_cast<int32_t>(pages)};
}

std::vector<AgentEvent> Events(uint32_t printId, uint32_t jobId, uint32_t pages, uint32_t written, int32_t error)
{
  std::vector<AgentEvent> events = StartEvents(printId, jobId, pages);
  // Page events are numbered from 1 and stop at the smaller of written and pages.
  for (uint32_t page = 1; page <= written && page <= pages; ++page)
    events.push_back(PageEvent(printId, page));
  events.push_back(EndEvent(printId, jobId, pages, written, error, false));
  return events;
}

}  // namespace driverside
