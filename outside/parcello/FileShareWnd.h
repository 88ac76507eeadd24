// The file-sharing stand-in's window: the transfers (offers received, files
// offered, their progress), the log of every call the module received, the
// path of a file to offer with its button, and the button that accepts the
// selected offer. The controls' ids are fixed so that a person's steps can
// be driven from outside.
#pragma once

enum ParcelloControl {
  IDC_PARCELLO_FILES = 1001,   // list box: one line per transfer
  IDC_PARCELLO_LOG = 1002,     // list box: one line per call received
  IDC_PARCELLO_PATH = 1003,    // edit: the file to offer
  IDC_PARCELLO_OFFER = 1004,   // button: offer it to every other member
  IDC_PARCELLO_ACCEPT = 1005,  // button: ask for the selected offer
};
