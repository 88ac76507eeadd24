// The demo's unattended mode reads its steps from RIDURE_UNATTENDED.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "UnattendedRun.h"

namespace {

// Checks that every key Parse knows is read, including a last pair with no ';' after it and a path
// whose backslashes come through unchanged.
TEST(RidureUnattendedRun, ReadsEveryKey)
{
  // A fresh Settings object, so each expectation below can only come from the parsed text.
  CUnattendedRun::Settings settings;
  ASSERT_TRUE(CUnattendedRun::Parse(L"server=127.0.0.1:20001;account=alice;password=a=b;conference=6;"
                                    L"conference_password=review6;pause_ms=1500;progress=Z:\\tmp\\p.txt",
                                    settings));
  EXPECT_EQ(settings.server, L"127.0.0.1:20001");
  EXPECT_EQ(settings.account, L"alice");
  EXPECT_EQ(settings.password, L"a=b");   // only the first '=' separates
  EXPECT_EQ(settings.conference, 6);
  EXPECT_EQ(settings.conferencePassword, L"review6");
  EXPECT_EQ(settings.pauseMs, 1500u);
  EXPECT_EQ(settings.progressFile, L"Z:\\tmp\\p.txt");
}

TEST(RidureUnattendedRun, RefusesIncompleteOrUnknownSettings)
{
  // Each text fails for one reason only: a missing required key (server, account or password), an
  // unknown key, or a part without '='. The empty text lacks all three required keys.
  const wchar_t* bad[] = {
      L"",
      L"account=alice;password=x",                    // no server
      L"server=h;password=x",                         // no account
      L"server=h;account=alice",                      // no password
      L"server=h;account=alice;password=x;colour=1",  // unknown key
      L"server=h;account=alice;password=x;oops",      // no '='
  };
  for (const wchar_t* text : bad) {
    CUnattendedRun::Settings settings;
    // CW2A turns the wide text into ANSI so that the failure message names the input that was
    // accepted.
    EXPECT_FALSE(CUnattendedRun::Parse(text, settings)) << static_cast<const char*>(CW2A(text));
  }
  // Only the three required keys and a trailing ';' must parse, and the keys left out must keep
  // the values checked below.
  CUnattendedRun::Settings defaults;
  ASSERT_TRUE(CUnattendedRun::Parse(L"server=h;account=a;password=p;", defaults));
  EXPECT_EQ(defaults.pauseMs, 2500u);
  EXPECT_EQ(defaults.conference, 0);
}

}  // namespace
