// Configuration in an INI file, one default section.
#ifndef PTLIB_CONFIG_H
#define PTLIB_CONFIG_H

#include <ptlib/pstring.h>

// Every Set writes the file at once and every Get reads it, so programs and
// objects sharing a file see each other's values immediately. Booleans are
// written as 0 and 1. Keys and section names compare without regard to the
// case of ASCII letters; values lose surrounding blanks (and one pair of
// surrounding double quotes) when read.
class PConfig : public PObject
{
public:
  // A relative file path is taken from the current folder.
  PConfig(const PString& filename, const PString& defaultSection);
  ~PConfig() override;

  const PString& GetFilename() const { return m_filename; }
  const PString& GetDefaultSection() const { return m_section; }
  void SetDefaultSection(const PString& section) { m_section = section; }

  PStringArray GetSections() const;
  PStringArray GetKeys() const;
  PStringArray GetKeys(const PString& section) const;
  bool HasKey(const PString& key) const;
  bool HasKey(const PString& section, const PString& key) const;
  void DeleteKey(const PString& key);
  void DeleteKey(const PString& section, const PString& key);
  void DeleteSection(const PString& section);

  PString GetString(const PString& key, const PString& dflt = PString()) const;
  PString GetString(const PString& section, const PString& key, const PString& dflt) const;
  void SetString(const PString& key, const PString& value);
  void SetString(const PString& section, const PString& key, const PString& value);

  // The leading number of the value (0 when it has none), the default when the
  // key is missing.
  long GetInteger(const PString& key, long dflt = 0) const;
  long GetInteger(const PString& section, const PString& key, long dflt) const;
  void SetInteger(const PString& key, long value);
  void SetInteger(const PString& section, const PString& key, long value);

  // True for a value beginning with a non-zero number or with T, Y (either
  // case); the default when the key is missing.
  bool GetBoolean(const PString& key, bool dflt = false) const;
  bool GetBoolean(const PString& section, const PString& key, bool dflt) const;
  void SetBoolean(const PString& key, bool value);
  void SetBoolean(const PString& section, const PString& key, bool value);

private:
  PString m_filename;
  PString m_section;
};

#endif
