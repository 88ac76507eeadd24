// The job table file as this library reads it (CJobTable::Load, both
// layouts): the driver side and other processes write it too, so any bytes
// may be there. Properties: a table is taken exactly when the file has the
// table's size (or is empty); every text read ends within its field; what
// was read, written and read again is the same, and written again gives
// the same bytes.
#include "JobTable.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void Check(JobTableLayout layout, const uint8_t* data, size_t size)
{
  CJobTable table;
  const bool taken = table.Load(layout, data, size);
  if (taken != (size == 0 || size == CJobTable::FileSize(layout)))
    std::abort();
  if (!taken)
    return;
  for (size_t i = 0; i < CJobTable::kRecords; ++i)
  {
    const PrintJobRecord& r = table.Record(i);
    if (r.documentName.size() > PrintJobRecord::kMaxText || r.saveFolder.size() > PrintJobRecord::kMaxText)
      std::abort();
  }
  const std::vector<uint8_t> saved = table.Save(layout);
  CJobTable again;
  if (!again.Load(layout, saved.data(), saved.size()))
    std::abort();
  for (size_t i = 0; i < CJobTable::kRecords; ++i)
    if (!(again.Record(i) == table.Record(i)))
      std::abort();
  if (again.Save(layout) != saved)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Short inputs stand for the start of a whole table, the rest zero.
  if (size > 0 && size < CJobTable::FileSize(JobTableLayout::Bits32))
  {
    for (JobTableLayout layout : {JobTableLayout::Bits32, JobTableLayout::Bits64})
    {
      std::vector<uint8_t> file(CJobTable::FileSize(layout), 0);
      std::copy(data, data + size, file.begin());
      Check(layout, file.data(), file.size());
    }
  }
  Check(JobTableLayout::Bits32, data, size);
  Check(JobTableLayout::Bits64, data, size);
  return 0;
}
