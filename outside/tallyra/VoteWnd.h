// The voting stand-in's window: the polls with their counts, the log of
// every call the module received, a new poll ("question|option|option...")
// with its button, and the option number to vote for in the selected poll
// with its button. Fixed control ids, so that a person's steps can be
// driven from outside.
#pragma once

enum TallyraControl {
  IDC_TALLYRA_POLLS = 1101,   // list box: one line per poll with its counts
  IDC_TALLYRA_LOG = 1102,     // list box: one line per call received
  IDC_TALLYRA_NEW = 1103,     // edit: "question|option|option..."
  IDC_TALLYRA_CREATE = 1104,  // button: start that poll
  IDC_TALLYRA_CHOICE = 1105,  // edit: option number, from 1
  IDC_TALLYRA_VOTE = 1106,    // button: vote in the selected poll
};
