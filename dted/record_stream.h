// The output cell on its way to the file: whole records are built in one
// reused buffer that stays in the processor's cache, and each full buffer
// goes to the sink, so a cell of any size needs only this much memory.
#pragma once

#include <cstddef>
#include <functional>

#include "files/result.h"

namespace dted {

// Receives the output's bytes, a piece at a time, in file order.
using ByteSink = std::function<files::Result(const unsigned char* bytes, std::size_t length)>;

class RecordStream {
public:
    // A few dozen Level 2 records: large enough that each write is cheap,
    // small enough to stay in the cache while the next records are built.
    static constexpr std::size_t kBufferLength = 256 * 1024;

    explicit RecordStream(const ByteSink& sink);
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Room for the next `length` bytes (at most kBufferLength), sending what
    // the buffer holds first when they would not fit.
    unsigned char* next(std::size_t length);
    // Sends what is left; the first failure of the sink, or success.
    files::Result finish();
    // False once the sink has failed; nothing more is sent then.
    bool ok() const { return result_.ok; }
    const files::Result& result() const { return result_; }

private:
    void flush();

    const ByteSink& sink_;
    unsigned char* const buffer_;
    std::size_t used_ = 0;
    files::Result result_;
};

}  // namespace dted
