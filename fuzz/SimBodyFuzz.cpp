// A body as a terminal sends it to the simulator, read by the simulator's
// own parameter-group reader. Properties: the reader never looks further
// than the elements present (a count of 4294967295 groups or items once
// kept it busy for minutes), and groups it read build into a body that
// reads back to the same groups, but for carriage returns: a body carries
// them as XML line ends, which read back as line feeds ("\r\n" as one).
#include "KivSimWire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The items as XML line-end handling leaves them.
kivsim::ParamGroups LineEndsFolded(kivsim::ParamGroups groups)
{
  for (auto& group : groups)
    for (std::string& item : group) {
      std::string folded;
      for (size_t k = 0; k < item.size(); ++k) {
        if (item[k] != '\r')
          folded += item[k];
        else if (k + 1 == item.size() || item[k + 1] != '\n')
          folded += '\n';
      }
      item = folded;
    }
  return groups;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string body(reinterpret_cast<const char*>(data), size);
  kivsim::ParamGroups read;
  if (!kivsim::ParseBody(body, read))
    return 0;
  const kivsim::ParamGroups groups = LineEndsFolded(read);
  kivsim::ParamGroups again;
  if (!kivsim::ParseBody(kivsim::BuildBody(groups), again) || again != groups)
    std::abort();
  return 0;
}
