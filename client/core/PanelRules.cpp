#include "PanelRules.h"

namespace panelrules {

int MeterPicture(bool microphone, bool muted, unsigned level)
{
  if (microphone) {
    if (muted)
      return 224;
    return level == 0 ? 205 : level <= 3 ? 206 : level <= 7 ? 220 : 221;
  }
  if (muted)
    return 225;
  return level == 0 ? 203 : level <= 3 ? 204 : level <= 7 ? 222 : 223;
}

int ProcessorUse(uint64_t idle, uint64_t kernel, uint64_t user)
{
  const uint64_t total = kernel + user;
  if (total == 0)
    return -1;
  const uint64_t busy = total > idle ? total - idle : 0;
  const uint64_t use = busy * 100 / total;
  return static_cast<int>(use > 100 ? 100 : use);
}

}  // namespace panelrules
