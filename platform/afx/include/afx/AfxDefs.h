// Basic definitions of the MFC-shaped layer: the framework's private window
// messages, command codes, flags and the small macros MFC code is written with.
#pragma once

#ifndef UNICODE
#error "The afx layer is built for Unicode only (UNICODE and _UNICODE)."
#endif

#include <afxres.h>
#include <commctrl.h>
#include <windows.h>

#include <cstddef>

// Marks message handlers in class declarations; expands to nothing.
#define afx_msg
#define AFX_CDECL __cdecl

// Framework messages (ids in the 0x0360 to 0x037F range).
#define WM_SIZEPARENT       0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI  0x0363  // wParam: disable items without handler
#define WM_INITIALUPDATE    0x0364
#define WM_COMMANDHELP      0x0365
#define WM_HELPHITTEST      0x0366
#define WM_EXITHELPMODE     0x0367
#define WM_RECALCPARENT     0x0368
#define WM_KICKIDLE         0x036A  // sent to a modal dialog when its loop goes idle: wParam MSGF_DIALOGBOX, lParam idle count
#define WM_QUERYCENTERWND   0x036B
#define WM_DISABLEMODAL     0x036C
#define WM_FLOATSTATUS      0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

// The sixteen-bit control-colour message: one handler takes all WM_CTLCOLORxxx.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
#ifndef CTLCOLOR_MAX
#define CTLCOLOR_MAX 7
#endif

// A message reflected from a parent to the control that sent it is looked up
// in the control's message map under this base plus the message.
#define WM_REFLECT_BASE 0xBC00

// Command codes of CCmdTarget::OnCmdMsg.
#define CN_COMMAND           0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Flags of CWnd::RunModalLoop.
#define MLF_NOIDLEMSG  0x0001  // no WM_ENTERIDLE to the owner
#define MLF_NOKICKIDLE 0x0002  // no WM_KICKIDLE to the window
#define MLF_SHOWONIDLE 0x0004  // show the window when the loop first goes idle

// Position in a list (CListCtrl selection enumeration).
struct __POSITION {};
typedef __POSITION* POSITION;

// Checks in debug builds: a failed check writes a line to the debugger.
void AfxAssertFailedLine(const char* lpszFileName, int nLine);
#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#else
#define ASSERT(f) ((void)((f) || (AfxAssertFailedLine(__FILE__, __LINE__), 0)))
#define VERIFY(f) ASSERT(f)
#endif
#define ASSERT_VALID(p) ((void)0)
#define UNUSED_ALWAYS(x) ((void)(x))

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CGdiObject;
class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;
class CImageList;
class CScrollBar;
class CWinThread;
class CWinApp;
class CDataExchange;
struct CCreateContext;
class CFrameWnd;
class CView;

// What WM_SIZEPARENT carries: the part of the parent's client area still
// free (each bar takes its side of it) and the positions deferred so far.
struct AFX_SIZEPARENTPARAMS {
    HDWP hDWP;  // nullptr when only asking
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};
