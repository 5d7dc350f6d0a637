/*
 * Lends out stretches of one shared buffer: next() flushes when the coming piece would not fit, so
 * its room must be filled before the following call, and finish() sends the remainder.
 */
#include "dted/record_stream.h"

#include "dted/stream_buffers.h"

namespace dted {

RecordStream::RecordStream(const ByteSink& sink) : sink_(sink), buffer_(outputRecordBuffer()) {}

unsigned char* RecordStream::next(std::size_t length) {
    if (used_ + length > kBufferLength) flush();
    unsigned char* room = buffer_ + used_;
    used_ += length;
    return room;
}

void RecordStream::flush() {
    if (used_ > 0 && result_.ok) result_ = sink_(buffer_, used_);
    used_ = 0;
}

files::Result RecordStream::finish() {
    flush();
    return result_;
}

}  // namespace dted
