// Temporary wrappers: the objects FromHandle hands out for handles no
// object owns (GetDlgItem, GetParent, CDC::FromHandle ...). Each is made of
// the class that was asked for, never a wrapper of a base class cast to a
// derived one, and lives until the thread's application loop, or the modal
// loop it was made in, goes idle (or, in a DLL, until the DLL ends).
#pragma once
#include <afx/AfxDefs.h>

#include <cstddef>
#include <typeinfo>

namespace afx_internal {

using TempRelease = void (*)(void* object);
// The thread's temporary of this class for this handle, or nullptr.
void* FindTemp(const std::type_info& type, const void* handle);
// Keeps object as the thread's temporary of this class for this handle;
// release clears its handle and deletes it.
void AddTemp(const std::type_info& type, const void* handle, void* object, TempRelease release);

}  // namespace afx_internal

// The thread's temporary T (of the layer's handle-owning classes) for h.
// AfxSetTempHandle gives a new object its handle; AfxClearTempHandle takes
// it away before the object is deleted, so the handle is never destroyed
// (each class's header has the pair).
template <class T, class H>
T* AfxTempObject(H h)
{
    if (!h)
        return nullptr;
    if (void* p = afx_internal::FindTemp(typeid(T), h))
        return static_cast<T*>(p);
    T* p = new T;
    AfxSetTempHandle(p, h);
    afx_internal::AddTemp(typeid(T), h, p, [](void* q) {
        T* t = static_cast<T*>(q);
        AfxClearTempHandle(t);
        delete t;
    });
    return p;
}

// Marks and counts of the thread's temporaries: a loop frees, when it goes
// idle, only those made after the mark it took when it started.
std::size_t AfxTempMark();
void AfxDeleteTempObjects(std::size_t nMark = 0);
std::size_t AfxTempObjectCount();
