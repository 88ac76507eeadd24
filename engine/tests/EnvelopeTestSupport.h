// Helpers of the envelope and memory-pool tests.
#pragma once

#include "MemoryPool.h"

#include <ptlib.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Collects the trace lines written while it lives (level 4 and below).
class TraceCapture
{
public:
    struct Line
    {
        unsigned level;
        std::string file;
        std::string text;
    };

    TraceCapture()
        : m_oldLevel(PTrace::GetLevel())
    {
        PTrace::SetLevel(4);
        PTrace::SetSink([this](unsigned level, const char* file, int, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(Line{ level, file != nullptr ? file : "", text });
        });
    }

    ~TraceCapture()
    {
        PTrace::SetSink(PTrace::Sink());
        PTrace::SetLevel(m_oldLevel);
    }

    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<Line> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    // The texts of the lines whose source unit name contains `unit`.
    std::vector<std::string> TextsFrom(const std::string& unit) const
    {
        std::vector<std::string> texts;
        for (const Line& line : Lines()) {
            if (line.file.find(unit) != std::string::npos)
                texts.push_back(line.text);
        }
        return texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    unsigned m_oldLevel;
};

// Takes every block off the free list of the engine's pool for the life of
// the object, so that the next large body must come from the heap whatever
// earlier cases left behind.
class FreeListHold
{
public:
    FreeListHold()
    {
        CMemoryPool& pool = CMemoryPool::GetInstance();
        while (pool.GetFreeCount() != 0) {
            uint32_t lease = 0;
            void* block = pool.Alloc(1, lease);
            if (block == nullptr)
                break;
            m_blocks.push_back(std::make_pair(block, lease));
        }
    }

    ~FreeListHold()
    {
        for (const auto& held : m_blocks)
            CMemoryPool::GetInstance().Free(held.first, held.second);
    }

    FreeListHold(const FreeListHold&) = delete;
    FreeListHold& operator=(const FreeListHold&) = delete;

private:
    std::vector<std::pair<void*, uint32_t>> m_blocks;
};
