// The common controls: list view, header, image list, slider.
#pragma once
#include <afxwin.h>
#include <afx/HeaderCtrl.h>
#include <afx/ImageList.h>
#include <afx/ListCtrl.h>
#include <afx/SliderCtrl.h>
