// Extensions of the layer: frames, control bars, views and splitters.
#pragma once
#include <afxwin.h>
#include <afx/ControlBar.h>
#include <afx/DockContext.h>
#include <afx/FrameWnd.h>
#include <afx/SplitterWnd.h>
#include <afx/ToolBar.h>
#include <afx/MFCToolBar.h>
#include <afx/View.h>
