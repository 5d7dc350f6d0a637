#include "record_stream.h"

namespace dted {

namespace {

alignas(64) unsigned char buffer[RecordStream::kBufferLength];

}  // namespace

unsigned char* RecordStream::next(std::size_t length) {
    if (used_ + length > kBufferLength) flush();
    unsigned char* room = buffer + used_;
    used_ += length;
    return room;
}

void RecordStream::flush() {
    if (used_ > 0 && result_.ok) result_ = sink_(buffer, used_);
    used_ = 0;
}

Result RecordStream::finish() {
    flush();
    return result_;
}

}  // namespace dted
