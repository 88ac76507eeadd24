// OLE start-up (AfxOleInit, see afx/WinApp.h) and the COM headers.
#pragma once
#include <afxwin.h>
#include <ole2.h>
#include <oleauto.h>
