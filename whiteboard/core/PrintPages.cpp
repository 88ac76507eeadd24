/*
 * Builds the printer's file names, the page image names and the number of pages copied from a
 * print job.
 */
#include "PrintPages.h"

#include <algorithm>
#include <cstdio>

#include "BoardAction.h"

namespace plax {

const wchar_t* const kPrintMessageNames[kPrintMessageCount] = {
  L"userjobid",     L"usertotalpages", L"userpagenum",     L"userdiskspace",
  L"userjobcancel", L"userjobpause",   L"userprintfailed", L"userprintfinished",
};

std::string PrinterOutputName(uint32_t job, uint32_t page)
{
  char name[40];
  // Example: job 3, page 0 gives 30001, written as 00030001.jpg.
  std::snprintf(name, sizeof name, "%08llu.jpg",
                static_cast<unsigned long long>(job) * 10000ULL + page + 1ULL);
  return name;
}

std::string PageImageName(uint32_t boardNumber, uint32_t page)
{
  // Example: board number 2, page 5 gives 131077.jpg.
  return std::to_string((boardNumber << 16) | (page & 0xFFFF)) + ".jpg";
}

uint32_t PagesToCopy(uint32_t printed, uint32_t announced, uint32_t maxPages)
{
  return std::min({printed, announced, maxPages, kMaxBoardPages});
}

} // namespace plax
