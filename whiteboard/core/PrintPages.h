// Names and counts of a document print: where the virtual printer leaves a
// job's page images, what a page image of a board is called, and how many
// of a finished job's pages become a board.
#pragma once

#include <cstdint>
#include <string>

namespace plax {

// The virtual printer's file of page `page` (from 0) of spooler job `job`,
// inside its output folder: the decimal of job × 10000 + page + 1, left-
// padded with "0" to 8 digits, then ".jpg". Computed in 64 bits: a job id
// is the spooler's, not ours to bound.
std::string PrinterOutputName(uint32_t job, uint32_t page);

// The page image's file name of a board's page: "%d.jpg" of the file id
// board number << 16 | page.
std::string PageImageName(uint32_t boardNumber, uint32_t page);

// How many pages of a finished job are copied: what the printer reports,
// but never more than it announced, than the configured maximum, or than a
// board may hold.
uint32_t PagesToCopy(uint32_t printed, uint32_t announced, uint32_t maxPages);

// The registered progress messages, in the order of their names.
enum PrintMessage : int {
  kMsgJobId = 0,
  kMsgTotalPages,
  kMsgPageNumber,
  kMsgDiskSpace,
  kMsgJobCancel,
  kMsgJobPause,
  kMsgPrintFailed,
  kMsgPrintFinished,
  kPrintMessageCount
};
extern const wchar_t* const kPrintMessageNames[kPrintMessageCount];

} // namespace plax
