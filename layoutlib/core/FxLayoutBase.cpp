/*
 * Stores a node's manager, kind, resize mode and group; the destructor is defaulted.
 */
#include "FxLayoutBase.h"

CFxLayoutBase::CFxLayoutBase(CFxLayoutCore* manager, int kind, LAYRESIZEMODE mode, int group, int equality)
    : m_modeResize(mode), m_sameSizeGroup(group), m_equality(equality), m_kind(kind), m_manager(manager)
{
}

CFxLayoutBase::~CFxLayoutBase() = default;
