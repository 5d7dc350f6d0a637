/*
 * Writes the store out as a cell file: the header fields are gathered into one block, the data
 * area follows, and publish comes last, so a failed append returns before it.
 */
#include <cstring>

#include "dted/header_store.h"
#include "files/safe_writer.h"

files::Result writeDTEDData(const std::string& path) {
    unsigned char header[dted::kHeaderLength];
    for (const auto& f : dted::kHeaderFields) std::memcpy(header + f.offset, f.store, f.width);

    files::SafeWriter output(path, {files::ReplacePolicy::Replace});
    if (files::Result opened = output.open(); !opened.ok) return opened;
    if (files::Result written = output.append(header, sizeof header); !written.ok) return written;
    if (files::Result written = output.append(cDATASET, static_cast<std::size_t>(DATASETLENGTH)); !written.ok) {
        return written;
    }
    return output.publish();
}
