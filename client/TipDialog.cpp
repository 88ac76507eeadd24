/*
 * A modeless tip that grows up from zero height, waits, shrinks back and closes, sending the
 * chairman's answer to the engine at most once. Show creates it on the heap. OnInitDialog records
 * the full size, collapses the window and starts the slide-in timer, and three timers then chain
 * slide-in, display and slide-out. Answer maps the tip kind and pressed button to engine calls
 * through dialogrules::TipCalls. Every way out destroys the window, and PostNcDestroy lowers the
 * live count and deletes heap tips.
 */
#include "TipDialog.h"

#include <mmsystem.h>

#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "resource.h"

namespace {

enum { kSlideInTimer = 1, kSlideOutTimer = 2, kDisplayTimer = 3 };
// Raised in OnInitDialog and lowered in PostNcDestroy, so it counts tips whose windows exist.
int g_liveTips = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CTipDialog, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_TIP_AGREE, &CTipDialog::OnAgree)
  ON_BN_CLICKED(IDC_TIP_REFUSE, &CTipDialog::OnRefuse)
  ON_BN_CLICKED(IDC_TIP_CANCEL, &CTipDialog::OnCancelButton)
END_MESSAGE_MAP()

CTipDialog::CTipDialog(CWnd* pParent, int kind, const CString& text, int memberId, int displayMs,
                       CKIVProtocol* engine)
  : CDialog(IDD, pParent), m_displayMs(displayMs), m_memberId(memberId), m_text(text), m_kind(kind),
    m_engine(engine), m_brush(::CreateSolidBrush(RGB(186, 211, 252)))
{
}

CTipDialog::~CTipDialog()
{
  ::DeleteObject(m_brush);
}

CTipDialog* CTipDialog::Show(CWnd* pParent, int kind, const CString& text, int memberId, int displayMs,
                             CKIVProtocol* engine)
{
  CTipDialog* tip = new CTipDialog(pParent, kind, text, memberId, displayMs, engine);
  // Marks the object for deletion in PostNcDestroy; a tip constructed without Show is left to its
  // owner.
  tip->m_onHeap = true;
  if (!tip->Create(IDD, pParent)) {
    delete tip;
    return nullptr;
  }
  tip->ShowWindow(SW_SHOWNOACTIVATE);
  return tip;
}

int CTipDialog::LiveCount()
{
  return g_liveTips;
}

BOOL CTipDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  ++g_liveTips;
  m_agree.SubclassDlgItem(IDC_TIP_AGREE, this);
  m_refuse.SubclassDlgItem(IDC_TIP_REFUSE, this);
  m_cancel.SubclassDlgItem(IDC_TIP_CANCEL, this);
  for (CxSkinButton* button : {&m_agree, &m_refuse, &m_cancel})
    button->SetSkin(IDB_SEND_NORMAL, IDB_SEND_DOWN);

  CRect client;
  GetClientRect(&client);
  if (CWnd* text = GetDlgItem(IDC_TIP_TEXT))
    text->MoveWindow(0, client.Height() / 2 - 10, client.Width(), 50);
  SetDlgItemText(IDC_TIP_TEXT, m_text);
  // The template's size becomes the target of the slide; the window then collapses to 0 by 0 and
  // grows from there.
  m_fullWidth = client.Width();
  m_fullHeight = client.Height();
  MoveWindow(0, 0, 0, 0);
  SetTimer(kSlideInTimer, 10);

  const PString sound = m_engine->GetSystemPromptSound();
  if (!sound.IsEmpty())
    ::PlaySoundW(dialogsupport::FromAnsi(static_cast<const char*>(sound)).GetString(), nullptr,
                 SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
  // Returning FALSE keeps the dialog manager from moving focus to a control, in line with the
  // SW_SHOWNOACTIVATE that Show uses.
  return FALSE;
}

BOOL CTipDialog::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CTipDialog::Place()
{
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The work area keeps the tip clear of the taskbar; the width stays full while only the height
  // follows the slide.
  const dialogrules::TipRect rect =
    dialogrules::TipPlacement(work.left, work.top, work.right, work.bottom, m_fullWidth, m_height);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.width, rect.height, SWP_NOACTIVATE);
  Invalidate();
}

void CTipDialog::OnTimer(UINT_PTR nIDEvent)
{
  switch (nIDEvent) {
  case kSlideInTimer:
    if (m_height < m_fullHeight) {
      m_height = dialogrules::TipSlideIn(m_height, m_fullHeight);
      Place();
    }
    // Checked separately, so a tip whose full height is 0 still moves on to the display timer.
    if (m_height >= m_fullHeight) {
      KillTimer(kSlideInTimer);
      SetTimer(kDisplayTimer, static_cast<UINT>(m_displayMs));
    }
    break;
  case kDisplayTimer:
    KillTimer(kDisplayTimer);
    SetTimer(kSlideOutTimer, 20);
    break;
  case kSlideOutTimer:
    if (m_height > 0) {
      m_height = dialogrules::TipSlideOut(m_height);
      Place();
    }
    // Once fully shrunk, the tip sends answer 0 and closes; Answer does nothing if a button was
    // already pressed.
    if (m_height <= 0) {
      KillTimer(kSlideOutTimer);
      Answer(0);
      SendMessage(WM_CLOSE);
    }
    break;
  default:
    break;
  }
}

void CTipDialog::Answer(int button)
{
  // Only the first answer sends engine calls; later ones return here.
  if (m_answered)
    return;
  m_answered = true;
  for (dialogrules::TipCall call : dialogrules::TipCalls(m_kind, button)) {
    switch (call) {
    case dialogrules::TipCall::ApplyForSpeaking:
      m_engine->ApplyForSpeaking(m_memberId);
      break;
    case dialogrules::TipCall::CancelSpeaking:
      m_engine->CancelSpeaking(m_memberId);
      break;
    case dialogrules::TipCall::RemoveSpeakingRequest:
      m_engine->RemoveSpeakingRequest(m_memberId);
      break;
    case dialogrules::TipCall::ApplyDataOperationRight:
      m_engine->ApplyDataOperationRight(m_memberId);
      break;
    case dialogrules::TipCall::CancelDataOperationRight:
      m_engine->CancelDataOperationRight(m_memberId);
      break;
    case dialogrules::TipCall::RemoveDataOperationRightRequest:
      m_engine->RemoveDataOperationRightRequest(m_memberId);
      break;
    }
  }
}

void CTipDialog::OnAgree()
{
  Answer(dialogrules::kTipAgree);
  // Answers first, then destroys; PostNcDestroy may delete this object, so nothing after
  // DestroyWindow touches members.
  DestroyWindow();
}

void CTipDialog::OnRefuse()
{
  Answer(dialogrules::kTipRefuse);
  DestroyWindow();
}

void CTipDialog::OnCancelButton()
{
  Answer(dialogrules::kTipCancel);
  DestroyWindow();
}

// A closed tip is gone, not hidden: a hidden one would keep its window and
// its object for the rest of the conference.
void CTipDialog::OnClose()
{
  DestroyWindow();
}

void CTipDialog::OnOK()
{
  DestroyWindow();
}

void CTipDialog::OnCancel()
{
  DestroyWindow();
}

void CTipDialog::PostNcDestroy()
{
  // Runs for every destroyed tip; the delete comes last, after the base call, so no member is used
  // after delete this.
  --g_liveTips;
  CDialog::PostNcDestroy();
  if (m_onHeap)
    delete this;
}

HBRUSH CTipDialog::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  // Controls draw red text over the tip's own brush, which the destructor frees.
  return m_brush;
}
