#include "batch/progress_lines.h"

#include <cstdio>
#include <initializer_list>

#include "batch/terminal_text.h"

namespace batch {

namespace {

// A field holds no tab or newline of its own, so that a line is an event:
// paths come escaped for the terminal already, and the further lines of a
// failure are joined here.
std::string field(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else
            escaped += c;
    }
    return escaped;
}

void writeLine(std::initializer_list<std::string> fields) {
    std::string line;
    for (const auto& text : fields) line += (line.empty() ? "" : "\t") + field(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void ProgressLines::total(std::size_t count) const {
    if (shown_) writeLine({"total", std::to_string(count)});
}

void ProgressLines::started(const std::string& input) const {
    if (shown_) writeLine({"started", escapedForTerminal(input)});
}

void ProgressLines::converted(const std::string& output) const {
    if (shown_) writeLine({"converted", escapedForTerminal(output)});
}

void ProgressLines::skipped(const std::string& output) const {
    if (shown_) writeLine({"skipped", escapedForTerminal(output)});
}

void ProgressLines::empty(const std::string& output) const {
    if (shown_) writeLine({"empty", escapedForTerminal(output)});
}

void ProgressLines::failed(const BatchFailure& failure) const {
    if (shown_) writeLine({"failed", escapedForTerminal(failure.path), failure.message(), failure.detail()});
}

void ProgressLines::note(const SearchNote& note) const {
    if (shown_) writeLine({"note", escapedForTerminal(note.path), note.text});
}

}  // namespace batch
