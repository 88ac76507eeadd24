// Small rules of the client that need no window: the texts of the join
// results, the defaults of the client's keys in "conference.ini", and which
// folder the client may clear at start and exit.
#pragma once

#include <string>

namespace clientrules {

// The notice for a JoinConference result (UTF-8); empty for 0.
const char* JoinResultText(int result);

// Defaults written to "conference.ini" when a key is empty or names nothing
// (programFolder and appDataFolder end with a backslash / are "...\kiv").
std::wstring DefaultRecordingFolder(const std::wstring& programFolder);
std::wstring DefaultDownloadFolder(const std::wstring& programFolder);
std::wstring DefaultVirtualPrintFolder(const std::wstring& appDataKivFolder);
std::wstring DefaultPromptSound(const std::wstring& programFolder);

// The virtual-print folder is the client's scratch space and is deleted with
// all it holds at start and exit. Only a folder strictly inside the client's
// own application-data folder ("...\kiv") qualifies: a configuration naming
// any other folder (a user's documents, a drive root) never gets it deleted.
// Paths compare without regard to case and to "/" versus "\"; a path with a
// "." or ".." component never qualifies.
bool IsDeletableScratchFolder(const std::wstring& appDataKivFolder, const std::wstring& folder);

// "<folder>\<user id>", the folder of the own page images.
std::wstring UserFolder(const std::wstring& virtualPrintFolder, int memberId);

}  // namespace clientrules
