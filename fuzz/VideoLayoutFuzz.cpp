// The chairman's layout records come from the network: any mode, members
// and streams, applied to a panel of any size after any assignments, keep
// the table sound: no member's stream shows twice, every request names a
// visible window and no window gets a negative size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "VideoLayout.h"

namespace {

int32_t Take(const uint8_t*& data, size_t& size)
{
  int32_t v = 0;
  const size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 6)
    return 0;
  const int width = data[0] * 8;
  const int height = data[1] * 8;
  const int screen = data[2] & 1 ? 1920 : 1600;
  const int startMode = data[3] % 10;
  const int assignments = data[4] % 17;
  data += 5;
  size -= 5;

  videolayout::Table table;
  std::vector<videolayout::Request> requests;
  table.Arrange(startMode, width, height, screen, false, false, requests);
  for (int i = 0; i < assignments && size > 0; ++i) {
    const int member = data[0] % 8;
    const int stream = (data[0] >> 3) & 1;
    const int index = static_cast<int>(data[0] >> 4) - 1;
    ++data;
    --size;
    table.Assign(index, member, stream, L"m");
  }
  videolayout::SyncLayout sync;
  sync.mode = Take(data, size) % 12;
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    sync.memberIds[static_cast<size_t>(i)] = Take(data, size) % 10 - 1;
    sync.streams[static_cast<size_t>(i)] = Take(data, size) % 9 - 1;
  }
  requests.clear();
  table.Synchronise(sync, width, height, screen, requests);

  std::set<std::pair<int, int>> shown;
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    const videolayout::Window& w = table.At(i);
    if (w.occupied && !shown.insert({w.memberId, w.stream}).second)
      std::abort();
  }
  for (const videolayout::Rect& r : table.CurrentPlan().cells)
    if (r.height < 0)
      std::abort();
  if (table.Count() > videolayout::kWindowCount)
    std::abort();
  for (const videolayout::Request& r : requests)
    if (r.kind == videolayout::Request::Open && !table.IsVisible(r.windowIndex))
      std::abort();
  return 0;
}
