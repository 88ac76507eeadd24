// The receipt hook copies each message into a recycled buffer of the
// received queue: once warmed up, handing messages to the dispatcher and
// taking them off allocates nothing. Every allocation of this program is
// counted.
#include "CountingHeap.h"

#include "EngineTestSupport.h"

#include <string>

namespace {

using CountingHeap::AllocationsDuring;
using namespace enginetest;

class ReceiptEngine : public TestEngine
{
public:
  using CKIVProtocolImpl::ClearReceivedQueue;
};

TEST(SteadyReceiptTest, ReceivedMessagesAreQueuedInRecycledBuffers)
{
  ReceiptEngine engine;
  CMsgBuf chat = MakeMessage(2000034, 327683, 0, std::string(600, 'c'));
  CMsgBuf list = MakeMessage(1000010, 0, 0, std::string(30000, 'm'));  // a pool block
  auto burst = [&] {
    for (int i = 0; i < 16; ++i)
      engine.OnMessageReceived(i % 8 == 0 ? list : chat);
    ASSERT_EQ(16u, engine.GetReceivedQueueLength());
    engine.ClearReceivedQueue(true, true);
  };
  burst();
  EXPECT_EQ(0u, AllocationsDuring([&] {
    for (int round = 0; round < 20; ++round)
      burst();
  }));
  EXPECT_EQ(0u, engine.GetReceivedQueueLength());
}

} // namespace
