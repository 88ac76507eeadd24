// A voting record as any member may send it (relayed raw by the engine to
// the voting module). Properties: a record that parses builds back to the
// same bytes and stays within its limits.
#include "VoteCore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CVoteRecord record;
  if (!CVoteRecord::Parse(data, static_cast<int>(size), record))
    return 0;
  if (record.Build() != std::string(reinterpret_cast<const char*>(data), size))
    abort();
  if (record.kind == CVoteRecord::Poll &&
      (record.options.size() < CVoteRecord::MinOptions || record.options.size() > CVoteRecord::MaxOptions))
    abort();
  CVoteCore core;
  core.ReceiveAction(data, static_cast<int>(size));
  return 0;
}
