// Base of the layer's objects and the index type of its containers.
#ifndef PTLIB_OBJECT_H
#define PTLIB_OBJECT_H

#include <climits>
#include <cstdint>

typedef int PINDEX;
#define P_MAX_INDEX INT_MAX

// The same types as <windows.h> gives them, so that both may be included;
// natively DWORD is 32 bits as well.
typedef unsigned char BYTE;
typedef unsigned short WORD;
#ifdef _WIN32
typedef unsigned long DWORD;
#else
typedef unsigned int DWORD;
#endif
typedef int64_t PInt64;
typedef uint64_t PUInt64;

// Objects of the layer are deleted through base pointers (threads, channels,
// configuration objects handed across module boundaries).
class PObject
{
public:
  virtual ~PObject();
};

#endif
