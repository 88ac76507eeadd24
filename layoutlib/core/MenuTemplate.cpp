/*
 * Reads a menu resource through a little-endian reader whose every read is checked against the
 * size, and walks its items with an explicit stack of levels instead of recursion. Each item gets
 * its position in its level and the path of popup positions leading there. It is passed to visit
 * when it is a popup or has a nonzero identifier. A popup pushes a level; a last entry pops its
 * level and each enclosing level whose opening popup was itself last.
 */
#include "MenuTemplate.h"

namespace {

constexpr size_t kMaxText = 1024;
constexpr size_t kMaxDepth = 32;
constexpr uint16_t kPopup = 0x10;
constexpr uint16_t kEnd = 0x80;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U16(uint16_t& v)
    {
        // m_pos never passes m_size, because every advance is checked first, so this difference
        // cannot wrap.
        if (m_size - m_pos < 2)
            return false;
        v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint16_t lo, hi;
        // Four bytes are checked up front, so a cut value consumes nothing.
        if (m_size - m_pos < 4 || !U16(lo) || !U16(hi))
            return false;
        v = lo | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    // A terminated UTF-16 text; false when the resource ends inside it.
    bool Text(std::wstring& text)
    {
        text.clear();
        uint16_t c;
        while (U16(c)) {
            if (c == 0)
                return true;
            // Characters past kMaxText are still consumed, only dropped, so the reader stays at
            // the item's end.
            if (text.size() < kMaxText)
                text += static_cast<wchar_t>(c);
        }
        return false;
    }
    bool Skip(size_t n)
    {
        if (m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    // Padding is measured from the start of data. Example: at offset 10 it skips 2; at 12 it skips
    // 0.
    bool AlignTo4() { return Skip((4 - (m_pos % 4)) % 4); }
    size_t Pos() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// openedByLast records that the popup opening this level was its parent's last entry, so closing
// this level must close the parent as well.
struct Level {
    unsigned position = 0;
    bool openedByLast = false;
};

} // namespace

size_t FxWalkMenuTemplate(const uint8_t* data, size_t size, const std::function<void(const FxMenuText&)>& visit)
{
    if (!data)
        return 0;
    Reader r(data, size);
    uint16_t version = 0, offset = 0;
    // A null or too short resource, or a version above 1, yields 0 items.
    if (!r.U16(version) || !r.U16(offset) || version > 1)
        return 0;
    const bool extended = version == 1;
    // In both forms the items start offset bytes after the offset field
    // (the extended header's help identifier lies in between).
    if (!r.Skip(offset))
        return 0;

    std::vector<Level> levels(1);
    std::vector<unsigned> path;
    size_t items = 0;
    while (!levels.empty()) {
        FxMenuText item;
        bool popup = false, last = false;
        if (extended) {
            uint32_t type, state, id;
            uint16_t resInfo;
            if (!r.U32(type) || !r.U32(state) || !r.U32(id) || !r.U16(resInfo) || !r.Text(item.text))
                break;
            if (!r.AlignTo4())
                break;
            popup = (resInfo & 0x01) != 0;
            last = (resInfo & kEnd) != 0;
            item.commandId = id;
            uint32_t helpId;
            // In the extended form a popup's help identifier follows its text; it is read only to
            // step over it.
            if (popup && !r.U32(helpId))
                break;
        } else {
            uint16_t option, id = 0;
            if (!r.U16(option))
                break;
            popup = (option & kPopup) != 0;
            last = (option & kEnd) != 0;
            // Standard popups carry no identifier field, so their commandId stays 0.
            if (!popup && !r.U16(id))
                break;
            if (!r.Text(item.text))
                break;
            item.commandId = id;
        }
        // Items with identifier 0 that are not popups are counted but not visited.
        ++items;
        item.popup = popup;
        item.levelPath = path;
        item.position = levels.back().position++;
        if (popup || item.commandId != 0)
            visit(item);
        if (popup) {
            // At depth 32 the walk stops, after this popup was already counted and visited.
            if (levels.size() >= kMaxDepth)
                break;
            path.push_back(item.position);
            Level sub;
            sub.openedByLast = last;
            levels.push_back(sub);
            continue;
        }
        if (last) {
            // The level ends, and with it every level that a last entry opened.
            bool closeParent;
            // Example: a popup that is last in the root opens level 2. Level 2's last item pops
            // it, and since its opener was last, the root is popped too; levels is then empty and
            // the walk ends.
            do {
                closeParent = levels.back().openedByLast;
                levels.pop_back();
                if (!path.empty())
                    path.pop_back();
            } while (closeParent && !levels.empty());
        }
    }
    return items;
}
