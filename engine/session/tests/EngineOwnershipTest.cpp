// The engine object owns its parts from the first line of its constructor:
// when a part cannot be made, the parts made before it go with the failed
// construction instead of leaking.
#include "FailingHeap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "ConferenceTable.h"
#include "KIVProtocolImpl.h"
#include "MemberMgr.h"
#include "VideoEngine.h"

namespace {

TEST(EngineOwnership, APartThatCannotBeMadeLeaksNothing)
{
  // The conference table is made second, the member table third.
  for (std::size_t size : {sizeof(CConferenceTable), sizeof(CMemberMgr)}) {
    const long before = FailingHeap::LiveCount();
    {
      FailingHeap::Refuse refuse(size);
      EXPECT_THROW(CKIVProtocolImpl engine(nullptr), std::bad_alloc) << size;
    }
    EXPECT_EQ(FailingHeap::LiveCount(), before) << "allocations left by a failed construction, size " << size;
  }

  // A whole engine leaves nothing behind either, but for its video engine,
  // which the video library keeps (it offers no way to give one back): as
  // much as one video engine made alone.
  long before = FailingHeap::LiveCount();
  CreateNewVideoEngine();
  const long videoEngine = FailingHeap::LiveCount() - before;
  before = FailingHeap::LiveCount();
  {
    CKIVProtocolImpl engine(nullptr);
  }
  EXPECT_EQ(FailingHeap::LiveCount(), before + videoEngine);
}

}  // namespace
