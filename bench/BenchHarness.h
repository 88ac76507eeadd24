// What every benchmark program shares: a clock that takes the median of
// seven runs, a count of heap allocations (the program replaces the global
// operator new once, in BenchHarness.cpp), and one printed line per figure:
//
//   <figure>  project <value> <unit>  raw <value> <unit>  ratio <project/raw>
//
// The raw baseline is measured in the same run, on the same data, so that the
// ratio holds whatever else the machine is doing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace bench {

// Heap allocations made by this program so far (every thread).
uint64_t AllocationCount();

// Seconds per call of `body`, the median of seven runs of `iterations` calls.
double SecondsPerCall(size_t iterations, const std::function<void()>& body);

// Heap allocations per call of `body`, over `iterations` calls after
// `warmup` calls (free lists filled, pools grown).
double AllocationsPerCall(size_t warmup, size_t iterations, const std::function<void()>& body);

// One line comparing the project's figure with the raw baseline.
void PrintLine(const std::string& figure, double project, double raw, const char* unit);

// One line of a figure that has no baseline (e.g. allocations per call).
void PrintValue(const std::string& figure, double value, const char* unit);

// Keeps the optimiser from removing a computation whose result is unused.
template <typename T>
inline void KeepAlive(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

} // namespace bench
