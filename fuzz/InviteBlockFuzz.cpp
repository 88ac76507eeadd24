// "MYSHARE" as the client's invite list reads it (dialogrules::ReadUserBlock):
// the input is a block image of any length. Properties: never more records
// than the block can hold or than the input's bytes carry; every name ends
// within its field; the records are the input's bytes.
#include "DialogRules.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const dialogrules::UserBlock block = dialogrules::ReadUserBlock(data, size);
  if (block.users.size() > dialogrules::kMaxBlockUsers)
    std::abort();
  if (size < 8 ? !block.users.empty() : 8 + block.users.size() * sizeof(OnlineUserRecord) > size)
    std::abort();
  if (block.users.size() > block.declaredCount)
    std::abort();
  for (size_t i = 0; i < block.users.size(); ++i) {
    const OnlineUserRecord& user = block.users[i];
    if (std::memchr(user.name, '\0', sizeof(user.name)) == nullptr)
      std::abort();
    const uint8_t* at = data + 8 + i * sizeof(OnlineUserRecord);
    int32_t id;
    std::memcpy(&id, at, sizeof(id));
    if (id != user.userId || std::memcmp(user.name, at + 4, std::strlen(user.name)) != 0)
      std::abort();
  }
  return 0;
}
