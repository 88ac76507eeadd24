// The launcher's keys of "conference.ini", section "PARAMS": the five
// remembered manager servers, the account and the remembered password.
//
// Texts are kept as the configuration holds them, in the thread's ANSI code
// page. The password is never written in the clear: when the user ticks
// "remember password" it is stored protected for the current Windows user
// (PasswordProtection.h), otherwise the key is emptied.
#pragma once

#include <list>

#include <ptlib.h>
#include <ptlib/config.h>

// Port of the manager server when the typed address has none.
#define KIV_DEFAULT_MANAGER_PORT ":20001"

class CLauncherSettings
{
public:
  static const int kRecentServerKeys = 5;   // "server_1" .. "server_5"

  // Most recent first.
  std::list<PString> m_recentServers;
  PString m_account;
  bool m_rememberPassword = false;
  // The remembered password in the clear; empty when not remembered or
  // when the stored text cannot be opened by this user.
  PString m_password;

  // Reads server_1 .. server_5 (empty ones skipped), account,
  // remember_password and, only when that is set, password.
  void Load(const PConfig& config);

  // After a successful login: moves the server text (as typed) to the front
  // of the recent list, rewrites the five server keys, account,
  // remember_password and password.
  void SaveAfterLogin(PConfig& config, const PString& serverText,
                      const PString& account, const PString& password,
                      bool rememberPassword);

  // Removes the first entry equal to serverText and puts serverText first.
  static void PushRecentServer(std::list<PString>& servers, const PString& serverText);
};

// The address handed to the engine's login: the typed text, with the
// manager's default port appended when it names none.
PString ManagerAddressFromServerText(const PString& serverText);

// The host part of a manager address: the text before its first ':'.
PString ManagerHostFromAddress(const PString& address);
