/*
 * Loads a cell's data area into the global store and remembers the label count and context of that
 * read for later callers. The length and the context are set here only after a full read, though a
 * failed one may already have overwritten part of cDATASET.
 */
#include <cerrno>

#include "dted/cell_file.h"
#include "dted/header_check.h"
#include "dted/header_store.h"
#include "dted/messages.h"
#include "files/full_io.h"
#include "files/messages.h"

namespace {

int labelsSkipped = 0;
dted::HeaderContext lastContext;

}  // namespace

files::Result getDTEDData(const std::string& path, int opened) {
    using files::Result;
    namespace text = dted::text;

    dted::CellFile file;
    if (files::Result read = file.open(path, opened); !read.ok) return read;
    const std::size_t length = file.dataLength();
    const ssize_t dataBytes = files::readFully(file.fd(), cDATASET, length);
    if (dataBytes < 0) return files::Result::failure(files::text::kCouldNotRead, files::systemReason(path, errno));
    // The file ended early without a system error, so errno has nothing to report.
    if (static_cast<std::size_t>(dataBytes) < length) return files::Result::failure(text::kTooShort, path);

    DATASETLENGTH = static_cast<int>(length);
    labelsSkipped = file.tapeLabels();
    lastContext = {path, file.dataBytesInFile(), file.tapeLabels()};
    return files::Result::success();
}

int dted::tapeLabelCount() { return labelsSkipped; }

const dted::HeaderContext& dted::lastReadContext() { return lastContext; }
