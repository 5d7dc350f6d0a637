// How a batch asks for each cell to be written, and what each cell came to:
// the same for converted and made cells, in a worker or not.
#pragma once

#include <string>

namespace batch {

// How every cell of a run is written.
struct CellOptions {
    bool force = false;          // replace an existing output
    bool acceptDamaged = false;  // convert a damaged input anyway
    bool sync = false;           // flush the output and its folder before reporting it written
    bool skipExisting = false;   // an output that exists, or appears meanwhile, is left alone as skipped
};

// What one Convert run came to, worded as the command line shows it.
struct CellReport {
    bool written;
    std::string text;      // the outcome message, then the path it concerns, escaped for the terminal
    bool skipped = false;  // not written, and no failure: the output was there (skipExisting)
    bool empty = false;    // nothing to write: a made cell whose posts would all be void
    bool warned = false;   // written, and `text` says what about it deserves a look
};

}  // namespace batch
