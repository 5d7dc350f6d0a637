// The data records of an input cell, one at a time in ascending order: from
// a data area held in memory, or read from the open file a piece at a time
// through one reused buffer. Touching fresh memory is what costs most when a
// cell is converted (each new page must be faulted in and cleared, far more
// on a virtual machine), so a conversion never holds more than a piece, or
// a whole data area no larger than a Level 1 cell's, whose pages are the
// same reused ones. Every source reading a file reads into that one
// buffer: what a source holds stays only until another source reads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "dted/record_check.h"
#include "files/result.h"

namespace dted {

class CellFile;

class RecordSource {
public:
    // A few dozen Level 2 records.
    static constexpr std::size_t kBufferLength = 256 * 1024;
    // A data area up to this long, every Level 0 and Level 1 cell's, is
    // read whole in one piece: the check and the conversion then read it
    // once between them.
    static constexpr std::size_t kWholeAreaLength = 3 * 1024 * 1024;

    // Records of a data area in memory.
    RecordSource(unsigned char* dataArea, int lines, std::size_t recordLength);

    // Records read from `file`: in pieces of consecutive records (the whole
    // area, when it fits) when `stride` is 1, one at a time when only every
    // stride-th is wanted.
    // Given `expected`, what an earlier pass found of each record, a record
    // that reads differently now fails the source: the file changed under us.
    RecordSource(const CellFile& file, int stride, const DamagedRecords* expected = nullptr);

    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    // Record d's bytes, read again when it is no longer held; nullptr once
    // reading has failed.
    unsigned char* record(int d);

    // Whether every record has been read and is still held.
    bool holdsWholeArea() const { return first_ == 0 && end_ == lines_; }

    int lines() const { return lines_; }
    std::size_t recordLength() const { return recordLength_; }
    bool ok() const { return result_.ok; }
    const files::Result& result() const { return result_; }

private:
    bool load(int d);

    const CellFile* file_ = nullptr;
    unsigned char* memory_ = nullptr;
    int lines_;
    std::size_t recordLength_;
    unsigned char* buffer_ = nullptr;  // the pieces read from the file
    int piece_ = 1;  // records per read
    const DamagedRecords* expected_ = nullptr;
    int first_ = 0;  // the records held: [first_, end_)
    int end_ = 0;
    files::Result result_;
};

}  // namespace dted
