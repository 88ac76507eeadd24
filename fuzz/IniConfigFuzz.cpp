// A configuration file ("conference.ini" and the like) as the PTLib
// layer's INI reader sees it natively (PConfig over a file: sections,
// keys, values, quoting, blanks, CR/LF line ends).
// Properties: every key a section lists is found by HasKey; writing one
// key, then deleting it, reads back what was written and leaves every
// other value as it was read before (the rewrite keeps the rest of the
// file intact).
#include "FuzzInput.h"

#include <ptlib.h>
#include <ptlib/config.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Case-insensitive names of ASCII letters, as the reader compares them.
std::string Folded(const PString& text)
{
  std::string folded = text.AsStdString();
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

Values ReadAll(const PConfig& config)
{
  Values values;
  const PStringArray sections = config.GetSections();
  for (const PString& section : sections) {
    const PStringArray keys = config.GetKeys(section);
    for (const PString& key : keys) {
      if (!config.HasKey(section, key))
        std::abort();
      values.emplace(std::make_pair(Folded(section), Folded(key)),
                     config.GetString(section, key, "").AsStdString());
    }
  }
  return values;
}

const char kSection[] = "FuzzWritten";
const char kKey[] = "fuzz_key";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& path = fuzzinput::WriteInputFile("config", data, size);

  PConfig config(PString(path.c_str()), "PARAMS");
  Values before = ReadAll(config);
  before.erase(std::make_pair(Folded(kSection), Folded(kKey)));

  config.SetString(kSection, kKey, "written value");
  if (config.GetString(kSection, kKey, "") != "written value")
    std::abort();
  Values after = ReadAll(config);
  after.erase(std::make_pair(Folded(kSection), Folded(kKey)));
  if (after != before)
    std::abort();

  config.DeleteKey(kSection, kKey);
  if (config.HasKey(kSection, kKey) && config.GetString(kSection, kKey, "") == "written value")
    std::abort();
  after = ReadAll(config);
  after.erase(std::make_pair(Folded(kSection), Folded(kKey)));
  if (after != before)
    std::abort();
  return 0;
}
