// The test prefix's print handler counting pages of text and PDF files.
#include <cstddef>
#include <cstdint>

#include "PageCount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (pagecount::TextPages(data, size) == 0 || pagecount::PdfPages(data, size) == 0)
    __builtin_trap();
  return 0;
}
