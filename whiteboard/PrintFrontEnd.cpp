/*
 * Fills the front-end table with the print library's four exported functions.
 */
#include "PrintFrontEnd.h"

#include "Papyra.h"

PrintFrontEnd PapyraFrontEnd()
{
  return PrintFrontEnd{&GetMaxJobInfoSize, &NorvaSetPrinter, &RunVirtualPrint, &CancelVirtualPrint};
}
