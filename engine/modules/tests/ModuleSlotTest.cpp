// A module slot under fire: threads keep calling the module while another
// takes it away; no call reaches a module once it is gone, and taking it
// waits for the calls in flight.
#include "ModuleSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Module
{
  std::atomic<int> calls{ 0 };
  std::atomic<bool> destroyed{ false };
  void Call()
  {
    if (destroyed)
      ADD_FAILURE() << "a call reached a destroyed module";
    ++calls;
    std::this_thread::yield();
    if (destroyed)
      ADD_FAILURE() << "the module was destroyed during a call";
  }
};

TEST(ModuleSlotTest, TakingTheModuleWaitsForCallsInFlightAndStopsLaterOnes)
{
  for (int round = 0; round < 20; ++round) {
    CModuleSlot<Module> slot;
    Module* module = new Module;
    slot = module;
    std::atomic<bool> stop{ false };
    std::atomic<int> missed{ 0 };
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
      callers.emplace_back([&] {
        while (!stop) {
          CModuleSlot<Module>::Use use(slot);
          if (use)
            use->Call();
          else
            ++missed;
        }
      });
    while (module->calls < 50)
      std::this_thread::yield();
    ASSERT_TRUE(slot.Take(module));
    module->destroyed = true;  // from here on no call may reach it
    delete module;
    while (missed < 10)
      std::this_thread::yield();
    stop = true;
    for (std::thread& caller : callers)
      caller.join();
    EXPECT_EQ(slot.Peek(), nullptr);
  }
}

TEST(ModuleSlotTest, OnlyTheSlotsOwnModuleIsTaken)
{
  CModuleSlot<Module> slot;
  Module current, earlier;
  slot = &current;
  EXPECT_FALSE(slot.Take(nullptr));
  EXPECT_FALSE(slot.Take(&earlier));
  EXPECT_EQ(slot.Peek(), &current);
  EXPECT_TRUE(slot.Take(&current));
  EXPECT_FALSE(slot.Take(&current)) << "taken once";
}

} // namespace
