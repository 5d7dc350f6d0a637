// A program the window runs beside it: started, and what it has written so far.
#pragma once

#include <string>
#include <vector>

class wxInputStream;
class wxProcess;

namespace harlune_ui {

// Starts `arguments` (the program's path first, no shell between), its
// output and error streams piped to `process`; the child's id, 0 when it
// could not be started.
long startChild(const std::vector<std::string>& arguments, wxProcess& process);

// Reads what the child has written so far without waiting for more.
std::string availableOutput(wxInputStream* stream);

}  // namespace harlune_ui
