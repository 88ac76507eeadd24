// How the spooler monitor recognises the job a print produced and learns
// its end, from the job records of the spooler's change notifications.
// A job is ours when its document name contains the title (compared in
// upper case), it was submitted by this user, and not before the print
// began; so another user's job of the same name is never taken, and
// never cancelled later. The watched job ends by its own status: spooled
// when it becomes 0 (or the job printed), cancelled when it is being
// deleted or deleted. A notification's change flags are not the job's:
// one batch may carry our job's last change and another job's deletion.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CJobWatch
{
public:
  static const uint32_t kStatusDeleting = 4;
  static const uint32_t kStatusPrinted = 0x80;
  static const uint32_t kStatusDeleted = 0x100;

  enum Change : uint32_t
  {
    kAdded = 1,
    kChanged = 2,
    kDeleted = 4,
  };

  enum class State
  {
    Waiting,
    Spooled,
    Cancelled,
  };

  // `startTime` and the submitted times given later are on one scale (the
  // Windows side uses milliseconds of UTC); `slack` allows for the
  // spooler's clock rounding.
  CJobWatch(const std::u16string& title, const std::u16string& user, uint64_t startTime, uint64_t slack);

  // One job record of a notification; only the fields it carries are set.
  struct Fields
  {
    const std::u16string* document = nullptr;
    const std::u16string* user = nullptr;
    const uint64_t* submitted = nullptr;
    const uint32_t* status = nullptr;
  };
  void Update(uint32_t change, uint32_t jobId, const Fields& fields);

  // The queue's whole state read afresh after notifications were lost:
  // every job it holds with its fields. A watched job that is not among
  // them has been deleted meanwhile.
  void Refresh(const std::map<uint32_t, Fields>& jobs);

  // Starts waiting for the next job of the same print (a Word document
  // spools one job, a workbook one per sheet).
  void Next();

  State GetState() const { return m_state; }
  uint32_t WatchedJob() const { return m_watched; }

private:
  struct Seen
  {
    std::u16string document;
    std::u16string user;
    uint64_t submitted = 0;
    bool hasDocument = false;
    bool hasUser = false;
    bool hasSubmitted = false;
  };

  bool IsOurs(const Seen& job) const;

  std::u16string m_title;   // upper case
  std::u16string m_user;    // upper case
  uint64_t m_start;
  uint64_t m_slack;
  std::map<uint32_t, Seen> m_seen;
  std::map<uint32_t, bool> m_done;   // jobs already counted for this print
  uint32_t m_watched = 0;
  State m_state = State::Waiting;
};
