// The layout model's common ground: rectangles and sizes, resize and
// equality modes, the node base CFxLayoutBase and the counted handles that
// own nodes.
//
// The model is a tree: panes (CFxLayout) stack their children horizontally
// or vertically; items (CFxLayoutItem) stand for one control or an empty
// spacer. Every node answers its fixed, minimum and maximum width and
// height and can be resized into a cell, which moves its control through
// the manager (CFxLayoutCore), the only place that touches windows.
//
// Arithmetic: sizes are 32-bit pixels; every product, sum and quotient is
// taken in 64 bits and brought back into the 32-bit range, and no division
// is made by a value that can be 0.
#pragma once

#include <atomic>
#include <climits>
#include <string>

struct LayRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const LayRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct LaySize {
    int cx = 0, cy = 0;
    bool operator==(const LaySize& o) const { return cx == o.cx && cy == o.cy; }
};

enum LAYORIENTATION { HORIZONTAL = 0, VERTICAL = 1 };

// Resize mode bits.
typedef unsigned long LAYRESIZEMODE;
constexpr LAYRESIZEMODE ABSOLUTE_HORZ = 1;   // size X is a width in pixels
constexpr LAYRESIZEMODE RELATIVE_HORZ = 2;   // size X is a percentage of the parent's length
constexpr LAYRESIZEMODE ABSOLUTE_VERT = 4;
constexpr LAYRESIZEMODE RELATIVE_VERT = 8;
constexpr LAYRESIZEMODE ALIGN_LEFT = 16;
constexpr LAYRESIZEMODE ALIGN_RIGHT = 32;
constexpr LAYRESIZEMODE ALIGN_TOP = 64;
constexpr LAYRESIZEMODE ALIGN_BOTTOM = 128;
constexpr LAYRESIZEMODE ALIGN_HCENTER = 256;
constexpr LAYRESIZEMODE ALIGN_VCENTER = 512;
constexpr LAYRESIZEMODE KEEP_SIZE = 65536;   // the control keeps its size and is only moved

// Equality mode bits: take the width (1) or height (2) of the largest
// member of the node's same-size group.
enum EQUALITYMODE { EQUAL_NONE = 0, EQUAL_HORZ = 1, EQUAL_VERT = 2, EQUAL_BOTH = 3 };

// Saturating 64-bit to 32-bit.
inline int LaySat(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
// a * b / c in 64 bits, 0 when c is 0.
inline int LayMulDiv(long long a, long long b, long long c)
{
    if (c == 0)
        return 0;
    long long p = a * b; // |a|, |b| < 2^31: no overflow in 64 bits
    return LaySat(p / c);
}

class CFxLayoutCore;

// The overrides every kind of node declares: its constraint queries and
// its placement into a cell; panes also override the limit setters.
#define FX_LAYOUT_NODE_QUERIES                              \
    using CFxLayoutBase::resizeTo;                          \
    int getConstrainHorz(int parentLength) override;        \
    int getConstrainVert(int parentLength) override;        \
    int getMinConstrainHorz() override;                     \
    int getMaxConstrainHorz() override;                     \
    int getMinConstrainVert() override;                     \
    int getMaxConstrainVert() override;                     \
    bool resizeTo(LayRect& rect, void* deferHandle) override;
#define FX_LAYOUT_NODE_LIMITS           \
    void setSizeMinX(int m) override;   \
    void setSizeMinY(int m) override;   \
    void setSizeMaxX(int m) override;   \
    void setSizeMaxY(int m) override;

class CFxLayoutBase
{
public:
    CFxLayoutBase(CFxLayoutCore* manager, int kind, LAYRESIZEMODE mode, int group, int equality);
    CFxLayoutBase(const CFxLayoutBase&) = default;
    CFxLayoutBase& operator=(const CFxLayoutBase&) = default;

    unsigned long modeResize() const { return m_modeResize; }

    virtual int getConstrainHorz(int parentLength) = 0;
    virtual int getConstrainVert(int parentLength) = 0;
    virtual int getMinConstrainHorz() = 0;
    virtual int getMaxConstrainHorz() = 0;
    virtual int getMinConstrainVert() = 0;
    virtual int getMaxConstrainVert() = 0;
    virtual bool resizeTo(LayRect& rect, void* deferHandle) = 0;
    virtual ~CFxLayoutBase();
    virtual void setSizeX(int x) = 0;
    virtual void setSizeY(int y) = 0;
    virtual void setSizeMinX(int m) { m_minX = m; }
    virtual void setSizeMinY(int m) { m_minY = m; }
    virtual void setSizeMaxX(int m) { m_maxX = m; }
    virtual void setSizeMaxY(int m) { m_maxY = m; }
    virtual void setupSizeMinMax() = 0;

    // Places the node into a rectangle of another type with the same four
    // edges (a program's CRect): the rectangle the node took is written
    // back.
    template <class Rect>
    bool resizeTo(Rect& rect, void* deferHandle)
    {
        LayRect cell{static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
                     static_cast<int>(rect.bottom)};
        bool placed = resizeTo(cell, deferHandle);
        rect.left = cell.left;
        rect.top = cell.top;
        rect.right = cell.right;
        rect.bottom = cell.bottom;
        return placed;
    }

    int GetSameSizeGroup() const { return m_sameSizeGroup; }
    int GetEqualityMode() const { return m_equality; }
    int GetKind() const { return m_kind; } // 2 pane, 1 item
    bool IsPane() const { return m_kind == 2; }
    const std::wstring& GetText() const { return m_text; }

    bool IsAbsoluteHorz() const { return (m_modeResize & ABSOLUTE_HORZ) != 0; }
    bool IsRelativeHorz() const { return (m_modeResize & RELATIVE_HORZ) != 0 && !IsAbsoluteHorz(); }
    bool IsAbsoluteVert() const { return (m_modeResize & ABSOLUTE_VERT) != 0; }
    bool IsRelativeVert() const { return (m_modeResize & RELATIVE_VERT) != 0 && !IsAbsoluteVert(); }

protected:
    unsigned long m_modeResize;
    std::wstring m_text;
    int m_sameSizeGroup;
    int m_sizeX = 0, m_minX = -1, m_maxX = -1;
    int m_reqSizeX = 0, m_reqMinX = -1, m_reqMinY = -1;
    int m_sizeY = 0, m_minY = -1, m_maxY = -1;
    int m_reqSizeY = 0, m_reqMaxX = -1, m_reqMaxY = -1;
    int m_equality;
    int m_kind;
    CFxLayoutCore* m_manager;
};

// The owner of one node: a reference count changed atomically, the node
// deleted (through its virtual destructor) with the last reference.
class CFxLayoutHolder
{
public:
    explicit CFxLayoutHolder(CFxLayoutBase* node) : m_node(node), m_count(1) {}
    CFxLayoutHolder(const CFxLayoutHolder&) = delete;
    // Takes the other holder's node and count, as a copy of its fields:
    // neither holder's node is released or deleted by it.
    CFxLayoutHolder& operator=(const CFxLayoutHolder& o)
    {
        m_node = o.m_node;
        m_count.store(o.m_count.load());
        return *this;
    }
    void AddRef() { m_count.fetch_add(1); }
    void Release()
    {
        if (m_count.fetch_sub(1) - 1 < 1) {
            delete m_node;
            delete this;
        }
    }
    CFxLayoutBase* m_node;

private:
    std::atomic<long> m_count;
};

// A counted handle to any node.
class CFxLayoutBaseWrapper
{
public:
    CFxLayoutBaseWrapper() = default;
    explicit CFxLayoutBaseWrapper(CFxLayoutBase* node) : m_holder(node ? new CFxLayoutHolder(node) : nullptr) {}
    explicit CFxLayoutBaseWrapper(CFxLayoutHolder* shared) : m_holder(shared) { if (m_holder) m_holder->AddRef(); }
    CFxLayoutBaseWrapper(const CFxLayoutBaseWrapper& o) : m_holder(o.m_holder) { if (m_holder) m_holder->AddRef(); }
    ~CFxLayoutBaseWrapper() { if (m_holder) m_holder->Release(); }
    CFxLayoutBaseWrapper& operator=(const CFxLayoutBaseWrapper& o)
    {
        CFxLayoutHolder* keep = o.m_holder; // taken first: assigning to itself keeps the node
        if (keep) keep->AddRef();
        if (m_holder) m_holder->Release();
        m_holder = keep;
        return *this;
    }
    CFxLayoutBaseWrapper& operator=(CFxLayoutBase* node) { return *this = CFxLayoutBaseWrapper(node); }

    CFxLayoutBase* operator->() const { return GetPaneBase(); }
    CFxLayoutBase* GetPaneBase() const { return m_holder ? m_holder->m_node : nullptr; }
    bool IsValid() const { return m_holder != nullptr; }
    bool operator!() const { return m_holder == nullptr; }
    CFxLayoutHolder* Holder() const { return m_holder; }

private:
    CFxLayoutHolder* m_holder = nullptr;
};
