// The simulator's configuration file ("kivsim.ini" and the tests' texts),
// read by SimConfig::Parse. Properties: a text it takes gives a
// configuration whose accounts all have a password and whose simulated
// members all belong to a configured conference, with no id given twice.
#include "KivSimConfig.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  kivsim::SimConfig config;
  std::string error;
  if (!kivsim::SimConfig::Parse(text, config, &error)) {
    if (error.empty())
      std::abort();  // a refusal always says why
    return 0;
  }
  std::set<std::string> accounts;
  for (const kivsim::Account& a : config.accounts) {
    if (a.passwordMd5.size() != 32 || !accounts.insert(a.account).second)
      std::abort();
  }
  std::set<std::uint32_t> conferences;
  for (const kivsim::Conference& c : config.conferences) {
    if (!conferences.insert(c.id).second)
      std::abort();
  }
  std::set<std::uint32_t> members;
  for (const kivsim::SimulatedMember& m : config.simulatedMembers) {
    if (conferences.count(m.memberId >> 16) == 0 || !members.insert(m.memberId).second)
      std::abort();
  }
  return 0;
}
