// Command-line arguments and options.
#ifndef PTLIB_ARGS_H
#define PTLIB_ARGS_H

#include <ptlib/pstring.h>

// The option list is a sequence of entries, each an optional
// single letter, an optional "-" with a long name, and a mark: ':' (the
// option takes a value), '.' or ';' or nothing (a flag). The client's
// "-usrid:-usrname:...:-clusterzone:" names nineteen long options that all
// take a value. On the command line a long option is "--name value" or
// "--name=value", a letter "-x value" or "-xvalue"; "--" ends the options.
// Other words are parameters.
class PArgList : public PObject
{
public:
  PArgList();
  // Words split at blanks; double quotes group blanks into a word.
  explicit PArgList(const PString& commandLine);
  explicit PArgList(const char* commandLine);
  PArgList(int argc, const char* const* argv, bool skipProgramName = true);
  ~PArgList() override;

  void SetArgs(const PString& commandLine);
  void SetArgs(int argc, const char* const* argv, bool skipProgramName = true);
  void SetArgs(const PStringArray& words);
  static PStringArray SplitCommandLine(const PString& commandLine);

  // False when an unknown option was given or a value is missing after an
  // option that takes one; GetParseError tells which.
  bool Parse(const char* options, bool optionsBeforeParams = false);
  const PString& GetParseError() const { return m_parseError; }

  bool HasOption(const PString& name) const;
  bool HasOption(char letter) const;
  // How often the option was given.
  PINDEX GetOptionCount(const PString& name) const;
  PINDEX GetOptionCount(char letter) const;
  // The value given last; dflt when the option is absent.
  PString GetOptionString(const PString& name, const PString& dflt = PString()) const;
  PString GetOptionString(char letter, const PString& dflt = PString()) const;

  // The long names of the option list (in its order) that the command line
  // lacks; empty when every option is present.
  PStringArray GetMissingOptions() const;

  PINDEX GetCount() const { return m_parameters.GetSize(); }
  PString GetParameter(PINDEX index) const;
  PString operator[](PINDEX index) const { return GetParameter(index); }
  const PStringArray& GetParameters() const { return m_parameters; }

private:
  struct Option {
    char letter = 0;
    PString name;
    bool takesValue = false;
    PINDEX count = 0;
    PString value;
  };
  const Option* FindOption(const PString& name) const;
  const Option* FindOption(char letter) const;

  PStringArray m_words;
  PStringArray m_parameters;
  std::vector<Option> m_options;
  PString m_parseError;
};

#endif
