// Writes that must fail, never kill the process: a full pipe reader gone
// (SIGPIPE) or a file-size limit reached (SIGXFSZ) would otherwise end it
// mid-write. Ignored, the write fails with a reason the program reports, and
// the temporary file is removed. Windows has neither signal.
#pragma once

namespace files {

void ignoreSignalsThatKillWrites();

}  // namespace files
