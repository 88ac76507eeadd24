/*
 * Builds the about box from its dialog template with no behaviour added.
 */
#include "AboutDlg.h"

CAboutDlg::CAboutDlg()
  : CDialog(IDD)
{
}
