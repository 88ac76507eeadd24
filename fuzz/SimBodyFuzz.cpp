// A body as a terminal sends it to the simulator, read by the simulator's
// own parameter-group reader. Properties: the reader never looks further
// than the elements present (a count of 4294967295 groups or items once
// kept it busy for minutes), and groups it read build into a body that
// reads back to the same groups.
#include "KivSimWire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string body(reinterpret_cast<const char*>(data), size);
  kivsim::ParamGroups groups;
  if (!kivsim::ParseBody(body, groups))
    return 0;
  kivsim::ParamGroups again;
  if (!kivsim::ParseBody(kivsim::BuildBody(groups), again) || again != groups)
    std::abort();
  return 0;
}
