/*
 * Reads and writes the launcher's keys through a PConfig. Load fills the members. SaveAfterLogin
 * moves the used server to the front of the recent list and writes every key back, storing the
 * password only in protected form. The two helpers turn typed server text into a manager address
 * and pull the host out of such an address.
 */
#include "LauncherSettings.h"

#include "PasswordProtection.h"

namespace {

PString ServerKey(int number)
{
  // Keys are numbered from 1, for example "server_3".
  return psprintf("server_%d", number);
}

}  // namespace

void CLauncherSettings::Load(const PConfig& config)
{
  m_recentServers.clear();
  for (int i = 1; i <= kRecentServerKeys; ++i) {
    PString server = config.GetString(ServerKey(i), "");
    // Empty keys are skipped, so the list keeps its order without gaps.
    if (!server.IsEmpty())
      m_recentServers.push_back(server);
  }
  m_account = config.GetString("account", "");
  m_rememberPassword = config.GetBoolean("remember_password", false);
  // Emptied first so that an earlier value does not survive when remembering is off.
  m_password.MakeEmpty();
  if (m_rememberPassword) {
    PString stored = config.GetString("password", "");
    // Text that this user cannot open (another user's, or an old plain
    // entry) starts the field empty.
    if (!stored.IsEmpty() && !UnprotectPassword(stored, m_password))
      m_password.MakeEmpty();
  }
}

void CLauncherSettings::SaveAfterLogin(PConfig& config, const PString& serverText,
                                       const PString& account, const PString& password,
                                       bool rememberPassword)
{
  PushRecentServer(m_recentServers, serverText);

  // All five keys are cleared first, so a shorter list leaves no stale entries behind.
  for (int i = 1; i <= kRecentServerKeys; ++i)
    config.SetString(ServerKey(i), "");
  int number = 1;
  for (const PString& server : m_recentServers) {
    // After PushRecentServer the list can hold six entries in memory; only the first five are
    // written.
    if (number > kRecentServerKeys)
      break;
    config.SetString(ServerKey(number++), server);
  }

  m_account = account;
  m_rememberPassword = rememberPassword;
  config.SetString("account", account);
  if (rememberPassword) {
    PString stored;
    // A password that cannot be protected is not remembered at all.
    if (!ProtectPassword(password, stored))
      stored.MakeEmpty();
    config.SetString("password", stored);
    m_password = password;
  } else {
    config.SetString("password", "");
    m_password.MakeEmpty();
  }
  config.SetBoolean("remember_password", rememberPassword);
}

void CLauncherSettings::PushRecentServer(std::list<PString>& servers, const PString& serverText)
{
  for (auto it = servers.begin(); it != servers.end(); ++it) {
    // Only the first equal entry is removed. The comparison is on exact text, so "host" and
    // "host:20001" stay separate entries.
    if (*it == serverText) {
      servers.erase(it);
      break;
    }
  }
  servers.push_front(serverText);
}

PString ManagerAddressFromServerText(const PString& serverText)
{
  if (serverText.Find(':') != P_MAX_INDEX)
    return serverText;
  return serverText + KIV_DEFAULT_MANAGER_PORT;
}

PString ManagerHostFromAddress(const PString& address)
{
  PINDEX colon = address.Find(':');
  if (colon == P_MAX_INDEX)
    return address;
  // Left(colon) drops the colon and everything after it, so "host:20001" gives "host".
  return address.Left(colon);
}
