// What a stand-in library made and its user never gives back (the library
// has no export to give it back with): kept here and freed when the library
// is unloaded. An object still busy then (the process ends while it works)
// is left to the system: its thread is gone already and could have held the
// object's locks.
#pragma once

#include <list>
#include <memory>
#include <mutex>

template <class T>
class CKeptObjects
{
public:
  typedef bool (*BusyTest)(T& object);

  explicit CKeptObjects(BusyTest busy) : m_busy(busy) {}
  ~CKeptObjects()
  {
    for (std::unique_ptr<T>& object : m_objects)
      if (m_busy != nullptr && m_busy(*object))
        object.release();
  }
  CKeptObjects(const CKeptObjects&) = delete;
  CKeptObjects& operator=(const CKeptObjects&) = delete;

  // The object, now kept; null stays null.
  T* Keep(std::unique_ptr<T> object)
  {
    if (object == nullptr)
      return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
  }

private:
  const BusyTest m_busy;
  std::mutex m_mutex;  // guards m_objects
  std::list<std::unique_ptr<T>> m_objects;
};
