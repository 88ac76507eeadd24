// Data modules that ignore every call: a test derives from one and takes
// only the calls it looks at (a module window, the records it is handed).
// They have no window; a whiteboard accepts every record; the desktop
// share views nobody.
#pragma once

#include "AppShare.h"
#include "FFplay.h"
#include "FileShare.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

// Every override does nothing, so a test subclass replaces only the ones it inspects, for example
// ReceiveAction to capture records, and inherits silence for all the rest.
class QuietWhiteboard : public CWhiteboard
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(uint32_t) override {}
  void SetPrintFolder(const char*) override {}
  // The result is true whatever pointer and length arrive, including a null pointer and zero
  // length; it is the only value this class returns besides the null handle.
  bool ReceiveAction(const void*, uint32_t) override { return true; }
  void Refresh(uint32_t) override {}
  void SetReady(uint32_t) override {}
  void SetScrollPosition(uint32_t, uint32_t) override {}
  void SetOperateRight(bool) override {}
  void AnnounceCurrentPage() override {}
  void ShareScreen() override {}
  void SetMaxPrintPages(uint32_t) override {}
  // The callback pointer is dropped, so nothing here ever calls back; a subclass that needs the
  // callback must store it itself.
  void SetCallback(CPlaxCallback*) override {}
};

// ReceiveAction returns void here, so unlike the whiteboard there is no accept result to fake.
class QuietWebShare : public CWebShare
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(int) override {}
  void ReceiveAction(const void*, int) override {}
  void SetReady() override {}
  void SetScrollPosition(int, int) override {}
  void SetOperateRight(bool) override {}
  void Resync() override {}
  void SetCallback(CWebShareCallback*) override {}
};

class QuietAppShare : public CAppShare
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(int) override {}
  void SetOperateRight(bool) override {}
  void ReceiveAction(const void*, int) override {}
  void OnSharedFrame(const void*, int, int) override {}
  void OnMemberLeft(int) override {}
  // The same -1 comes back on every call, whatever OnSharedFrame or OnMemberLeft received, because
  // no state is kept.
  int GetViewedMemberId() override { return -1; }
  void SetAuditControlRight(bool) override {}
  void SetPromptSound(const char*) override {}
  void SetShowExtraInfo(bool) override {}
  void SetCallback(CAppShareCallback*) override {}
};

class QuietFileShare : public CFileShare
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(int) override {}
  void AllowFileTransfer(int) override {}
  // The transfer info arrives by value and is discarded, and progress and completion leave no
  // trace, so a test that checks transfers must override these itself.
  void OnFileInformation(FileTransferInfo, const char*) override {}
  void OnSendProgress(int, int) override {}
  void OnReceiveProgress(int, int) override {}
  void OnTransferComplete(int, bool) override {}
  void SetDownloadFolder(const char*) override {}
  void SetMaxTransferFileSize(int) override {}
  void SetOperateRight(bool) override {}
  void SetCallback(CFileShareCallback*) override {}
};

class QuietVote : public CVote
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalUser(int, const char*) override {}
  void ReceiveAction(const void*, int) override {}
  void AllowCreateVoting() override {}
  void SetOperateRight(bool) override {}
  void SetChairman(bool) override {}
  void SetCallback(CVoteCallback*) override {}
};

class QuietPlayer : public CFFplay
{
public:
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(int) override {}
  void ReceiveAction(const void*, int) override {}
  void SetOperateRight(bool) override {}
  void OnLeaveConference() override {}
  void SetCallback(CFFCallback*) override {}
};
