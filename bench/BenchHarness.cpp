/*
 * Counts every heap allocation the program makes by replacing the global operator new, and times a
 * callable as the median of seven runs. Each new bumps one relaxed atomic counter before calling
 * malloc, and every delete form hands memory straight to free. AllocationsPerCall reads that
 * counter before and after a measured loop that follows a warmup. The two print functions write
 * one fixed-width line per figure and flush it at once.
 */
#include "BenchHarness.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still asks malloc for one byte, so new returns a usable non-null
    // pointer.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Array new goes through scalar new, so array allocations are counted too.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// Sized delete ignores the size because free does not need it.
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace bench {

uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

double SecondsPerCall(size_t iterations, const std::function<void()>& body)
{
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < iterations; ++i)
            body();
        const auto t1 = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double>(t1 - t0).count() / static_cast<double>(iterations));
    }
    std::sort(runs.begin(), runs.end());
    // With seven sorted runs, index 7 / 2 = 3 is the fourth value, the median.
    return runs[runs.size() / 2];
}

double AllocationsPerCall(size_t warmup, size_t iterations, const std::function<void()>& body)
{
    for (size_t i = 0; i < warmup; ++i)
        body();
    const uint64_t before = AllocationCount();
    for (size_t i = 0; i < iterations; ++i)
        body();
    // The difference also includes allocations made by other threads while the loop runs.
    return static_cast<double>(AllocationCount() - before) / static_cast<double>(iterations);
}

void PrintLine(const std::string& figure, double project, double raw, const char* unit)
{
    std::printf("%-58s project %10.3f %-6s raw %10.3f %-6s ratio %6.2f\n", figure.c_str(), project, unit,
                raw, unit, raw != 0 ? project / raw : 0.0);
    std::fflush(stdout);
}

void PrintValue(const std::string& figure, double value, const char* unit)
{
    std::printf("%-58s project %10.3f %s\n", figure.c_str(), value, unit);
    std::fflush(stdout);
}

} // namespace bench
