// The desktop-sharing stand-in's window: the frame shown (left), the log of
// every call the module received (right), and the button that captures the
// desktop and shares it. Fixed control ids, so that a person's steps can be
// driven from outside.
#pragma once

enum DeskcastControl {
  IDC_DESKCAST_FRAME = 1201,  // static: paints the frame shown
  IDC_DESKCAST_LOG = 1202,    // list box: one line per call received
  IDC_DESKCAST_SHARE = 1203,  // button: capture the desktop and share it
  IDC_DESKCAST_FROM = 1204,   // static: whose frame is shown
};
