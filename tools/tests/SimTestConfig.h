// The configuration the simulator's own tests serve.
#pragma once

#include "KivSim.h"

namespace kivsim {
namespace test {

// Built anew on each call, so tests may change their copy. Members of conference 6 have ids (6 <<
// 16) | userId, e.g. alice's 393219.
inline SimConfig TestConfig() {
  SimConfig config;
  config.keepAliveMs = 60000;  // tests that want keep-alives set a short one
  config.sharedBrowsing = true;
  config.AddAccount("alice", "secret", "Alice", 3);
  config.AddAccount("bob", "hunter2", "Bob", 4);
  config.AddAccount("carol", "carol", "Carol", 5);
  // back() is carol, the last account added, so only carol is frozen and this line must follow her
  // AddAccount.
  config.accounts.back().frozen = true;

  Conference weekly;
  weekly.id = 5;
  weekly.name = "Weekly";
  weekly.onlineCount = 2;
  weekly.roomSize = 4;
  config.AddConference(weekly);

  Conference review;
  review.id = 6;
  review.name = "Review";
  review.password = "review6";
  review.chairmanPassword = "chair6";
  review.extraItems[20] = "42";
  config.AddConference(review);

  Conference closed;
  closed.id = 7;
  closed.name = "Closed";
  // Only users 3 and 4 (alice and bob) are on the access list.
  closed.accessList = {3, 4};
  closed.clusterMode = true;
  config.AddConference(closed);

  Conference hidden;
  hidden.id = 9;
  hidden.name = "Hidden";
  hidden.hidden = true;
  config.AddConference(hidden);

  MediaServer north;
  north.id = 1;
  north.zone = "North";
  north.load = 3;
  config.AddMediaServer(north);
  MediaServer south;
  south.id = 2;
  south.zone = "South";
  south.load = 10;
  // The probe test's 140 ms check depends on this 150 ms delay.
  south.replyDelayMs = 150;
  config.AddMediaServer(south);
  return config;
}

}  // namespace test
}  // namespace kivsim
