/*
 * Splits a command line into option and parameter words. The words come from a command-line text,
 * where double quotes group text and white space separates words, or from argv, and SetArgs stores
 * them and clears the results of any earlier parse. Parse reads a declaration text of option
 * letters and long names, counts the options it finds, and collects every other word as a
 * parameter. The option queries read only what the latest Parse found.
 */
#include <ptlib/args.h>

PArgList::PArgList() = default;

PArgList::PArgList(const PString& commandLine)
{
  SetArgs(commandLine);
}

PArgList::PArgList(const char* commandLine)
{
  SetArgs(PString(commandLine));
}

PArgList::PArgList(int argc, const char* const* argv, bool skipProgramName)
{
  SetArgs(argc, argv, skipProgramName);
}

PArgList::~PArgList() = default;

// Quote marks switch grouping on and off and are not kept, so `a "b c" ""` gives three words: a,
// "b c" and an empty word.
PStringArray PArgList::SplitCommandLine(const PString& commandLine)
{
  PStringArray words;
  PString word;
  bool inWord = false;
  bool quoted = false;
  for (PINDEX i = 0; i < commandLine.GetLength(); ++i) {
    const char c = commandLine[i];
    if (c == '"') {
      quoted = !quoted;
      inWord = true;  // "" is an empty word
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord)
        words.AppendString(word);
      word.MakeEmpty();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words.AppendString(word);
  return words;
}

void PArgList::SetArgs(const PString& commandLine)
{
  SetArgs(SplitCommandLine(commandLine));
}

void PArgList::SetArgs(int argc, const char* const* argv, bool skipProgramName)
{
  PStringArray words;
  for (int i = skipProgramName ? 1 : 0; i < argc; ++i)
    words.AppendString(PString(argv[i]));
  SetArgs(words);
}

// Until Parse runs, every word counts as a parameter and no option is declared.
void PArgList::SetArgs(const PStringArray& words)
{
  m_words = words;
  m_parameters = words;
  m_options.clear();
  m_parseError.MakeEmpty();
}

bool PArgList::Parse(const char* options, bool optionsBeforeParams)
{
  m_options.clear();
  m_parameters.RemoveAll();
  m_parseError.MakeEmpty();

  // The option list.
  const PString text(options);
  PINDEX i = 0;
  while (i < text.GetLength()) {
    Option option;
    if (text[i] != '-' && text[i] != ':' && text[i] != '.' && text[i] != ';')
      option.letter = text[i++];
    if (i < text.GetLength() && text[i] == '-') {
      ++i;
      while (i < text.GetLength() && text[i] != ':' && text[i] != '.' && text[i] != ';' && text[i] != '-')
        option.name += text[i++];
    }
    if (i < text.GetLength() && text[i] == ':') {
      option.takesValue = true;
      ++i;
    } else if (i < text.GetLength() && (text[i] == '.' || text[i] == ';')) {
      ++i;
    }
    // An entry with neither a letter nor a name is dropped. A '-' after it is skipped so that the
    // scan moves on.
    if (option.letter != 0 || !option.name.IsEmpty())
      m_options.push_back(option);
    else if (i < text.GetLength() && text[i] == '-' )
      ++i;  // a lone "-": nothing to declare
  }

  // The command line.
  bool ok = true;
  bool optionsEnded = false;
  for (PINDEX w = 0; w < m_words.GetSize(); ++w) {
    const PString& word = m_words[w];
    // A word shorter than two characters or not starting with '-' is a parameter, so a lone "-" is
    // one. With optionsBeforeParams, the first parameter ends option parsing.
    if (optionsEnded || word.GetLength() < 2 || word[0] != '-') {
      m_parameters.AppendString(word);
      if (optionsBeforeParams)
        optionsEnded = true;
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // When two declarations share a name or letter, the later one is used, since each loop keeps
    // its last match.
    Option* found = nullptr;
    PString value;
    bool hasInlineValue = false;
    // "--port=80" splits at the first '='. In the short form "-p80", the rest of the word is the
    // value.
    if (word[1] == '-') {
      PString name = word.Mid(2);
      const PINDEX eq = name.Find('=');
      if (eq != P_MAX_INDEX) {
        value = name.Mid(eq + 1);
        name = name.Left(eq);
        hasInlineValue = true;
      }
      for (Option& o : m_options)
        if (!o.name.IsEmpty() && o.name == name)
          found = &o;
      if (found == nullptr) {
        // An error does not stop parsing: m_parseError keeps only the last error, and Parse
        // returns false.
        m_parseError = "Unknown option \"" + word + "\"";
        ok = false;
        continue;
      }
    } else {
      for (Option& o : m_options)
        if (o.letter == word[1])
          found = &o;
      if (found == nullptr) {
        m_parseError = "Unknown option \"" + word + "\"";
        ok = false;
        continue;
      }
      if (word.GetLength() > 2) {
        value = word.Mid(2);
        hasInlineValue = true;
      }
    }
    // Without an inline value, the next word is taken even if it starts with '-', so "-p -x" gives
    // p the value "-x".
    if (found->takesValue && !hasInlineValue) {
      if (w + 1 >= m_words.GetSize()) {
        m_parseError = "Option \"" + word + "\" requires a value";
        ok = false;
        continue;
      }
      value = m_words[++w];
    } else if (!found->takesValue && hasInlineValue) {
      m_parseError = "Option \"" + word + "\" takes no value";
      ok = false;
      continue;
    }
    // Repeats raise the count, and the last value wins.
    ++found->count;
    found->value = value;
  }
  return ok;
}

const PArgList::Option* PArgList::FindOption(const PString& name) const
{
  // A one-character name is looked up as a letter first, then as a one-letter long name.
  if (name.GetLength() == 1)
    return FindOption(name[0]);
  for (const Option& o : m_options)
    if (o.name == name)
      return &o;
  return nullptr;
}

const PArgList::Option* PArgList::FindOption(char letter) const
{
  // The letter 0 marks a name-only option, so it never matches here.
  for (const Option& o : m_options)
    if (o.letter == letter && letter != 0)
      return &o;
  // A one-letter long name.
  for (const Option& o : m_options)
    if (o.name.GetLength() == 1 && o.name[0] == letter)
      return &o;
  return nullptr;
}

bool PArgList::HasOption(const PString& name) const
{
  return GetOptionCount(name) > 0;
}

bool PArgList::HasOption(char letter) const
{
  return GetOptionCount(letter) > 0;
}

PINDEX PArgList::GetOptionCount(const PString& name) const
{
  const Option* o = FindOption(name);
  return o != nullptr ? o->count : 0;
}

PINDEX PArgList::GetOptionCount(char letter) const
{
  const Option* o = FindOption(letter);
  return o != nullptr ? o->count : 0;
}

PString PArgList::GetOptionString(const PString& name, const PString& dflt) const
{
  const Option* o = FindOption(name);
  // dflt is returned when the option was not declared or not given.
  return o != nullptr && o->count > 0 ? o->value : dflt;
}

PString PArgList::GetOptionString(char letter, const PString& dflt) const
{
  const Option* o = FindOption(letter);
  return o != nullptr && o->count > 0 ? o->value : dflt;
}

PStringArray PArgList::GetMissingOptions() const
{
  PStringArray missing;
  for (const Option& o : m_options)
    if (o.count == 0)
      missing.AppendString(!o.name.IsEmpty() ? o.name : PString(o.letter));
  return missing;
}

PString PArgList::GetParameter(PINDEX index) const
{
  // An index past the end gives an empty string, through the const access of PStringArray.
  return m_parameters[index];
}
