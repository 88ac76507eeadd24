// Two modules that hand C++ objects across their boundary.
#pragma once
#include <list>
#include <string>

#ifdef KIV_ABI_ALLOC
#define KIV_ABI_ALLOC_API __declspec(dllexport)
#else
#define KIV_ABI_ALLOC_API __declspec(dllimport)
#endif
#ifdef KIV_ABI_FREE
#define KIV_ABI_FREE_API __declspec(dllexport)
#else
#define KIV_ABI_FREE_API __declspec(dllimport)
#endif

// Allocated inside abi_alloc.dll.
KIV_ABI_ALLOC_API std::list<std::string>* MakeNames(int count);
// Appends to and then destroys the list inside abi_free.dll.
KIV_ABI_FREE_API size_t GrowAndFree(std::list<std::string>* names);
