/*
 * Keeps the fixed table of kRecords job records in memory. Load and Save convert it to and from a
 * byte image of the given layout. FreeRecords and Store hand out free records, and ReclaimGone and
 * Cancel release records by setting ownerProcess to 0.
 */
#include "JobTable.h"

CJobTable::CJobTable() : m_records(kRecords)
{
}

bool CJobTable::Load(JobTableLayout layout, const uint8_t* bytes, size_t size)
{
  // An empty file resets every record rather than being refused.
  if (size == 0)
  {
    m_records.assign(kRecords, PrintJobRecord());
    return true;
  }
  // The size is checked before any decoding, so a short or differently laid out file leaves the
  // table unchanged.
  if (size != FileSize(layout))
    return false;
  // Record i starts at i * step; with a step of 64, record 3 starts at byte 192.
  const size_t step = PrintJobRecord::Size(layout);
  for (size_t i = 0; i < kRecords; ++i)
    m_records[i] = PrintJobRecord::Decode(layout, bytes + i * step);
  return true;
}

std::vector<uint8_t> CJobTable::Save(JobTableLayout layout) const
{
  const size_t step = PrintJobRecord::Size(layout);
  std::vector<uint8_t> bytes(kRecords * step);
  for (size_t i = 0; i < kRecords; ++i)
    m_records[i].Encode(layout, bytes.data() + i * step);
  return bytes;
}

std::vector<size_t> CJobTable::FreeRecords() const
{
  std::vector<size_t> free;
  for (size_t i = 0; i < kRecords; ++i)
    if (m_records[i].IsFree())
      free.push_back(i);
  return free;
}

size_t CJobTable::ReclaimGone(const std::function<bool(const PrintJobRecord&)>& gone)
{
  size_t freed = 0;
  for (PrintJobRecord& record : m_records)
  {
    if (!record.IsFree() && gone(record))
    {
      record.ownerProcess = 0;
      ++freed;
    }
  }
  return freed;
}

size_t CJobTable::Store(const PrintJobRecord& model, const std::vector<uint32_t>& jobIds)
{
  size_t stored = 0;
  // The loop stops at whichever runs out first. With 3 ids and free records 2 and 5, it fills 2
  // and 5 and returns 2.
  for (size_t i = 0; i < kRecords && stored < jobIds.size(); ++i)
  {
    if (!m_records[i].IsFree())
      continue;
    m_records[i] = model;
    m_records[i].jobId = jobIds[stored++];
  }
  return stored;
}

bool CJobTable::Cancel(uint32_t owner, const uint32_t* printId, IJobCanceller& spooler)
{
  bool opened = false;
  for (PrintJobRecord& record : m_records)
  {
    if (record.IsFree() || record.ownerProcess != owner || (printId && record.printId != *printId))
      continue;
    // The queue is opened once, on the first matching record. With no match the spooler is never
    // touched and the result is true.
    if (!opened && !spooler.OpenQueue())
      return false;
    opened = true;
    uint32_t status = 0;
    switch (spooler.Query(record.jobId, &status))
    {
    case IJobCanceller::Job::Failed:
      return false;
    case IJobCanceller::Job::Gone:
    case IJobCanceller::Job::NotOurs:
      record.ownerProcess = 0;
      continue;
    case IJobCanceller::Job::Found:
      break;
    }
    // A status of 0 frees the record, yet the job is still deleted below.
    if (status == 0)
      record.ownerProcess = 0;
    // A failed delete returns at once, and records already freed stay freed.
    if (!spooler.Delete(record.jobId))
      return false;
  }
  return true;
}
