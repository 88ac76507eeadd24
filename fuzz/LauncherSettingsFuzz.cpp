// The launcher's keys of "conference.ini" (section "PARAMS"), read by
// CLauncherSettings::Load through the PTLib layer's INI reader natively,
// then a login saved with SaveAfterLogin and read again. The password
// protection is the current Windows user's, which this build has not: a
// stand-in below protects by a marked hexadecimal text, so that what the
// settings do with protected and unprotectable texts is still exercised.
// Properties: at most five recent servers are read, none empty; a
// password is read only when remember_password is set; after a save the
// saved server is the first of at most five, not added twice, and the account,
// the flag and (when remembered) the password read back as saved.
#include "LauncherSettings.h"
#include "PasswordProtection.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

bool ProtectPassword(const PString& password, PString& text)
{
  static const char kHex[] = "0123456789abcdef";
  std::string out = "PROT:";
  for (unsigned char c : password.AsStdString()) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  text = PString(out.c_str());
  return true;
}

bool UnprotectPassword(const PString& text, PString& password)
{
  const std::string in = text.AsStdString();
  if (in.compare(0, 5, "PROT:") != 0 || (in.size() - 5) % 2 != 0)
    return false;
  std::string out;
  for (size_t i = 5; i < in.size(); i += 2) {
    const std::string pair = in.substr(i, 2);
    if (pair.find_first_not_of("0123456789abcdef") != std::string::npos)
      return false;
    out += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  password = PString(out.c_str());
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& path = fuzzinput::WriteInputFile("settings", data, size);

  PConfig config(PString(path.c_str()), "PARAMS");
  CLauncherSettings settings;
  settings.Load(config);
  if (settings.m_recentServers.size() > CLauncherSettings::kRecentServerKeys)
    std::abort();
  for (const PString& server : settings.m_recentServers)
    if (server.IsEmpty())
      std::abort();
  if (!settings.m_rememberPassword && !settings.m_password.IsEmpty())
    std::abort();

  // A login as the user would type it: texts from the settings read.
  const PString server = settings.m_recentServers.empty() ? PString("10.0.0.1")
                                                          : settings.m_recentServers.back();
  const bool remember = (size % 2) == 0;
  // A typed password holds no NUL: the account's text up to its first one.
  const PString typed(settings.m_account.AsStdString().c_str());
  const PString password = typed.IsEmpty() ? PString("pw") : typed;
  settings.SaveAfterLogin(config, server, settings.m_account, password, remember);

  CLauncherSettings again;
  again.Load(config);
  if (again.m_recentServers.empty() || again.m_recentServers.size() > CLauncherSettings::kRecentServerKeys)
    std::abort();
  // What a value keeps of its text: the reader drops surrounding blanks
  // and one pair of quotes, so compare what the saved texts read as.
  config.SetString("fuzz_probe", server);
  const PString serverRead = config.GetString("fuzz_probe", "");
  config.SetString("fuzz_probe", settings.m_account);
  const PString accountRead = config.GetString("fuzz_probe", "");
  config.DeleteKey("fuzz_probe");
  if (again.m_recentServers.front() != serverRead || again.m_account != accountRead ||
      again.m_rememberPassword != remember)
    std::abort();
  // The login adds no second copy of its server (a file that already held
  // it twice keeps the older copy: only the first equal entry moves).
  int copiesBefore = 0, copies = 0;
  for (const PString& s : settings.m_recentServers)
    copiesBefore += s == server ? 1 : 0;
  for (const PString& s : again.m_recentServers)
    copies += s == serverRead ? 1 : 0;
  if (server == serverRead && copies > (copiesBefore > 1 ? copiesBefore : 1))
    std::abort();
  if (remember && again.m_password != password)
    std::abort();
  if (!remember && !again.m_password.IsEmpty())
    std::abort();
  return 0;
}
