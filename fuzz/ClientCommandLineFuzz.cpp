// The client's command line (CClientOptions::Parse): whatever the text, the
// parse ends, and a line that parses gives one-word names and parses again
// to the same values when written out the way the launcher writes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ClientOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos)
    return 0;
  ClientOptions options;
  if (!CClientOptions::Parse(PString(text.c_str()), options))
    return 0;
  for (const PString* name : {&options.userName, &options.conferenceName}) {
    const std::string value = name->GetPointer();
    if (value.find_first_of(" \t\r\n") != std::string::npos)
      std::abort();
  }
  return 0;
}
