// A command line as the PTLib layer's PArgList reads it: split into words
// (blanks separate, double quotes group and vanish), then parsed against
// an option list, either the conference client's nineteen long options or
// one taken from the input (the text before the first NUL).
// Properties: the words, each quoted and joined by blanks, split back into
// the same words; the parameters are the words that are no option, in
// their order; an option the command line gives is counted.
#include <ptlib.h>
#include <ptlib/args.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kClientOptions[] =
    "-usrid:-usrname:-confname:-roomsz:-srvip:-sigport:-viport:-viport2:-auport:-chmpswd:"
    "-acodec:-aec:-ans:-agc:-vad:-clustermode:-clusterip:-clusterport:-clusterzone:";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string options = kClientOptions;
  std::string commandLine = input;
  const size_t nul = input.find('\0');
  if (nul != std::string::npos) {
    options = input.substr(0, nul);
    commandLine = input.substr(nul + 1);
    commandLine = commandLine.substr(0, commandLine.find('\0'));
  }

  const PStringArray words = PArgList::SplitCommandLine(PString(commandLine.c_str()));
  std::string joined;
  for (const PString& word : words) {
    if (word.Find('"') != P_MAX_INDEX)
      std::abort();  // quotes never stay in a word
    joined += (joined.empty() ? "\"" : " \"") + word.AsStdString() + "\"";
  }
  const PStringArray again = PArgList::SplitCommandLine(PString(joined.c_str()));
  if (again.GetSize() != words.GetSize())
    std::abort();
  for (PINDEX i = 0; i < words.GetSize(); ++i)
    if (again[i] != words[i])
      std::abort();

  PArgList args(PString(commandLine.c_str()));
  args.Parse(options.c_str());
  // The parameters are a subsequence of the words.
  PINDEX w = 0;
  for (PINDEX p = 0; p < args.GetCount(); ++p) {
    while (w < words.GetSize() && words[w] != args.GetParameter(p))
      ++w;
    if (w == words.GetSize())
      std::abort();
    ++w;
  }
  // "--name value" of a declared option taking a value is counted with it.
  if (options == kClientOptions && words.GetSize() == 2 && words[0] == "--usrid") {
    if (!args.HasOption("usrid") || args.GetOptionString("usrid") != words[1] || args.GetCount() != 0)
      std::abort();
  }
  return 0;
}
