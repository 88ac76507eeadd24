// The program's process object.
#ifndef PTLIB_PROCESS_H
#define PTLIB_PROCESS_H

#include <ptlib/file.h>
#include <ptlib/pstring.h>

// One per program, constructed early (the GUI programs embed it in their
// application object) so that the layer knows the program's name, version
// and file.
class PProcess : public PObject
{
public:
  enum CodeStatus { AlphaCode, BetaCode, ReleaseCode };

  PProcess(const char* manufacturer = "", const char* name = "",
           WORD majorVersion = 1, WORD minorVersion = 0,
           CodeStatus status = ReleaseCode, WORD buildNumber = 1);
  ~PProcess() override;

  // The program's main routine; the GUI programs' does nothing.
  virtual void Main();

  // The most recently constructed process object still alive; a default one
  // when the program has none.
  static PProcess& Current();

  const PString& GetManufacturer() const { return m_manufacturer; }
  // The product name, or the program file's title when that is empty.
  PString GetName() const;
  // "1.0.1" (release), "1.0beta1", "1.0alpha1"; without the build when
  // includeBuild is false.
  PString GetVersion(bool includeBuild = true) const;
  WORD GetMajorVersion() const { return m_major; }
  WORD GetMinorVersion() const { return m_minor; }
  CodeStatus GetStatus() const { return m_status; }
  WORD GetBuildNumber() const { return m_build; }

  // The running program's file (GetModuleFileNameA on Windows,
  // /proc/self/exe natively); GetDirectory() of it is the program folder.
  static PFilePath GetFile();

private:
  PString m_manufacturer;
  PString m_name;
  WORD m_major;
  WORD m_minor;
  CodeStatus m_status;
  WORD m_build;
};

#endif
