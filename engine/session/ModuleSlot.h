// Where the engine keeps one data-activity module, so that it can be
// destroyed while messages for it still arrive.
//
// The message processor and the receive threads reach a module through a
// CModuleSlot::Use, which counts itself in before it reads the pointer.
// Taking the module out of the slot clears the pointer first and then
// waits until every call that may have read it has returned; only then is
// the module handed to its library's destroy export. So no thread calls a
// module that is being destroyed, and no call is lost that started before.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

template <class T>
class CModuleSlot
{
public:
  CModuleSlot() : m_module(nullptr), m_users(0) {}
  CModuleSlot(const CModuleSlot&) = delete;
  CModuleSlot& operator=(const CModuleSlot&) = delete;

  // A call on the module, if there is one: test it, then use it.
  class Use
  {
  public:
    explicit Use(CModuleSlot& slot) : m_slot(slot)
    {
      ++m_slot.m_users;  // counted before the pointer is read
      m_module = m_slot.m_module.load();
    }
    ~Use() { --m_slot.m_users; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    explicit operator bool() const { return m_module != nullptr; }
    T* operator->() const { return m_module; }
    T* Get() const { return m_module; }

  private:
    CModuleSlot& m_slot;
    T* m_module;
  };

  void Set(T* module) { m_module = module; }
  CModuleSlot& operator=(T* module)
  {
    Set(module);
    return *this;
  }
  // The module, for reading only where it cannot go away (the creating
  // thread, tests).
  T* Peek() const { return m_module; }

  // Empties the slot when it holds this module and waits for the calls in
  // flight. True when the module was the slot's. Must not be called from
  // a thread inside a Use of this slot.
  bool Take(T* module)
  {
    T* expected = module;
    if (module == nullptr || !m_module.compare_exchange_strong(expected, nullptr))
      return false;
    while (m_users.load() != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

private:
  std::atomic<T*> m_module;
  std::atomic<int> m_users;
};
