// A connection manager whose links count as up (both, unless a test says
// otherwise), with nothing writing its queues out: the queues alone, for the
// queue tests and the message path's benchmark. Drain and TakeOne stand in
// for the send threads, which recycle every written buffer.
#pragma once

#include "ConnectionMgr.h"

class QueueOnlyMgr : public CConnectionMgr
{
public:
  explicit QueueOnlyMgr(bool managerUp = true, bool conferenceUp = true)
  {
    m_managerLoggedIn = managerUp;
    m_conferenceConnected = conferenceUp;
    ResetVideoStatistics();
  }
  ~QueueOnlyMgr() override
  {
    // Nothing was opened: let the destructor find nothing to close.
    m_managerLoggedIn = false;
    m_conferenceConnected = false;
  }
  // Every queue written out.
  void Drain()
  {
    for (MsgQueue* queue : { &m_managerQueue, &m_signalQueue, &m_videoQueue }) {
      PWaitAndSignal lock(queue->mutex);
      RecycleWaiting(*queue);
    }
  }
  // The signal queue's oldest message written out: its buffer goes back.
  void TakeOne()
  {
    PWaitAndSignal lock(m_signalQueue.mutex);
    if (!m_signalQueue.waiting.empty()) {
      m_signalQueue.free.push_back(m_signalQueue.waiting.front().msg);
      m_signalQueue.waiting.pop_front();
    }
  }
};
