/*
 * Starts a child with its streams piped to a wxProcess and drains those pipes without blocking.
 */
#include "ui/child_output.h"

#include <wx/process.h>
#include <wx/stream.h>
#include <wx/utils.h>

namespace harlune_ui {

long startChild(const std::vector<std::string>& arguments, wxProcess& process) {
    std::vector<const char*> argv;
    // Borrowed pointers: `arguments` must stay unchanged until wxExecute returns.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // Must precede wxExecute, which creates the pipes only for a redirected process.
    process.Redirect();
    return wxExecute(argv.data(), wxEXEC_ASYNC, &process);
}

std::string availableOutput(wxInputStream* stream) {
    std::string bytes;
    char buffer[4096];
    while (stream && stream->CanRead()) {
        stream->Read(buffer, sizeof buffer);
        if (stream->LastRead() == 0) break;
        bytes.append(buffer, stream->LastRead());
    }
    return bytes;
}

}  // namespace harlune_ui
