// CDialogEx (see afx/Dialog.h).
#pragma once
#include <afxwin.h>
