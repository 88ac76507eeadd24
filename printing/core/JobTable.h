// The virtual printer's job table: exactly kRecords PrintJobRecord, no
// header, as the file "\KIVShareFile.dat" holds them. This class is the
// table's rules without the file, the named lock or the spooler: which
// records are free, how a print fills them, which a cancel touches, and
// which are left behind by a process or a job that no longer exists (the
// driver side frees the records of the jobs it finished; nobody else would
// free those of a crashed print, and the table would stay full).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "PrintJobRecord.h"

// What a cancel asks of the spooler, one queue per cancel.
class IJobCanceller
{
public:
  enum class Job
  {
    Found,    // the job exists and was submitted by this user
    Gone,     // no such job any more
    NotOurs,  // the id now belongs to another user's job
    Failed,   // the spooler could not say
  };

  virtual ~IJobCanceller() = default;
  virtual bool OpenQueue() = 0;
  virtual Job Query(uint32_t jobId, uint32_t* status) = 0;
  virtual bool Delete(uint32_t jobId) = 0;
};

class CJobTable
{
public:
  static const size_t kRecords = 20;

  CJobTable();

  static size_t FileSize(JobTableLayout layout) { return kRecords * PrintJobRecord::Size(layout); }

  // An empty file reads as a free table; any size other than the table's
  // is refused (and the caller must then not write its table back).
  bool Load(JobTableLayout layout, const uint8_t* bytes, size_t size);
  std::vector<uint8_t> Save(JobTableLayout layout) const;

  const PrintJobRecord& Record(size_t index) const { return m_records[index]; }
  PrintJobRecord& Record(size_t index) { return m_records[index]; }

  // Indexes of the free records, ascending.
  std::vector<size_t> FreeRecords() const;

  // Frees every taken record for which `gone` is true; the count freed.
  size_t ReclaimGone(const std::function<bool(const PrintJobRecord&)>& gone);

  // Fills the next free records, in ascending order, with `model` and one
  // job id each; the number of ids stored (fewer when records run out).
  size_t Store(const PrintJobRecord& model, const std::vector<uint32_t>& jobIds);

  // Cancels the jobs of the records `owner` holds, only those of
  // `printId` when it is given, in record order. A record whose job is
  // gone or now someone else's is freed and that job left alone; a job
  // whose status is 0 has its record freed, and each job of ours is
  // deleted. The first failure of the spooler stops the walk: false, and
  // the remaining records stay as they were.
  bool Cancel(uint32_t owner, const uint32_t* printId, IJobCanceller& spooler);

private:
  std::vector<PrintJobRecord> m_records;
};
