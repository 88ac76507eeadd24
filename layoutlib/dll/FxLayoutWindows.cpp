// The layout model's operations in the layer's types, as the library
// declares them: a pane's items and spacers from controls given as windows
// or control identifiers, and a node placed into a CRect. The model itself
// stays window-free (FxLayout.h); these find the controls through the
// pane's manager, which is Flexora.dll's CFxLayoutManager wherever a
// program builds a tree over windows.
#include "FxLayoutManager.h"

namespace {

// The pane's manager over windows; null for a manager without windows.
CFxLayoutManager* WindowManagerOf(CFxLayoutCore* manager)
{
    return dynamic_cast<CFxLayoutManager*>(manager);
}

}  // namespace

bool CFxLayoutBase::resizeTo(CRect& rect, void* deferHandle)
{
    LayRect cell = CFxLayoutManager::ToLay(rect);
    bool placed = resizeTo(cell, deferHandle);
    rect = CFxLayoutManager::ToRect(cell);
    return placed;
}

bool CFxLayout::addItem(CWnd* control, LAYRESIZEMODE mode, int group, int equality, int sizeX, int sizeY, int minX,
                        int minY)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItem(LayControlFacts{}, mode, group, equality, sizeX, sizeY, minX, minY);
    m_children.push_back(manager->item(control, mode, group, equality, sizeX, sizeY, minX, minY));
    return true;
}

bool CFxLayout::addItem(unsigned int controlId, LAYRESIZEMODE mode, int group, int equality, int sizeX, int sizeY,
                        int minX, int minY)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItem(LayControlFacts{}, mode, group, equality, sizeX, sizeY, minX, minY);
    m_children.push_back(manager->item(controlId, mode, group, equality, sizeX, sizeY, minX, minY));
    return true;
}

bool CFxLayout::addItemSpaceBetween(CWnd* first, CWnd* second)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItemSpaceBetween(LayRect{}, LayRect{});
    m_children.push_back(manager->itemSpaceBetween(m_orientation, first, second));
    return true;
}

bool CFxLayout::addItemSpaceBetween(unsigned int first, unsigned int second)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItemSpaceBetween(LayRect{}, LayRect{});
    m_children.push_back(manager->itemSpaceBetween(m_orientation, first, second));
    return true;
}

bool CFxLayout::addItemSpaceLike(CWnd* control)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItemSpaceLike(LayRect{});
    m_children.push_back(manager->itemSpaceLike(m_orientation, control));
    return true;
}

bool CFxLayout::addItemSpaceLike(unsigned int control)
{
    CFxLayoutManager* manager = WindowManagerOf(m_manager);
    if (!manager)
        return addItemSpaceLike(LayRect{});
    m_children.push_back(manager->itemSpaceLike(m_orientation, control));
    return true;
}
