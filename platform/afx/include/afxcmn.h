// The common controls: list view, header, image list, slider, tab, tree,
// tool tips and rich edit.
#pragma once
#include <afxwin.h>
#include <afx/CommonControls.h>
#include <afx/HeaderCtrl.h>
#include <afx/ImageList.h>
#include <afx/ListCtrl.h>
#include <afx/SliderCtrl.h>
#include <afx/RichEditCtrl.h>
#include <afx/PropertySheet.h>
