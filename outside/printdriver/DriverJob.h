// The virtual printer's driver side for one spooled job, without Windows:
// where each page image goes and which progress events the agent posts, in
// order. The whiteboard copies page i of spooler job j from the record's
// save folder under the name of j * 10000 + i + 1, in eight digits or more,
// with ".jpg".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace driverside {

// The agent's message indexes (KIVPrinterAgent's second word).
enum AgentIndex
{
  kJobId = 0,
  kTotalPages = 1,
  kPageNumber = 2,
  kJobCancel = 4,
  kPrintFailed = 6,
  kPrintFinished = 7,
};

// The most pages one job may have: page numbers must stay inside the
// job's block of 10000 names.
const uint32_t kMaxPages = 9999;

// `folder` + the page's file name; a "\" goes between them when the folder
// does not end in one.
std::u16string PageFile(const std::u16string& folder, uint32_t jobId, uint32_t page);

struct AgentEvent
{
  int index;
  uint32_t wParam;   // always the print id
  int32_t lParam;
  bool operator==(const AgentEvent& other) const
  {
    return index == other.index && wParam == other.wParam && lParam == other.lParam;
  }
};

// A job's events come in three steps: its start (the job's id and its
// page count), one event per page written, and its end.
std::vector<AgentEvent> StartEvents(uint32_t printId, uint32_t jobId, uint32_t pages);
AgentEvent PageEvent(uint32_t printId, uint32_t page);
// The end of a job of which `written` of `pages` pages were written: the
// job was deleted in the spooler (`cancelled`; its id goes with the
// event), a page failed with `error`, or it is finished.
AgentEvent EndEvent(uint32_t printId, uint32_t jobId, uint32_t pages, uint32_t written, int32_t error, bool cancelled);

// The events of a job of `pages` pages of which the first `written` were
// written; when `written` < `pages` the page after them failed with
// `error`, and the job ends there.
std::vector<AgentEvent> Events(uint32_t printId, uint32_t jobId, uint32_t pages, uint32_t written, int32_t error);

}  // namespace driverside
