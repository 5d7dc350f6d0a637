// What every failed run must leave behind, checked from outside the
// converter: one message naming the file and the reason, exit status 1, and
// the folder exactly as it was — input unchanged, an existing output byte for
// byte, no temporary file.
#pragma once

#include <map>
#include <string>

#include "child_process.h"

namespace fault {

// Every entry of a folder by name: a file's bytes, or kFolderEntry.
using FolderContents = std::map<std::string, std::string>;
extern const char* const kFolderEntry;

FolderContents contentsOf(const std::string& folder);

// "" when the two are equal; otherwise each entry added, removed or changed.
std::string differences(const FolderContents& expected, const FolderContents& actual);

// `harlune-convert --force INPUT OUTPUT` as a child process.
ChildResult convert(const std::string& input, const std::string& output, const ChildConditions& conditions = {});

// ASAN_OPTIONS as the test was given them, with `more` added: for a child
// that needs other settings in a sanitizer build (ignored in any other).
std::string asanOptionsWith(const std::string& more);

// The whole output of a failed run: the message, then the path, with the
// system's reason where there is one.
std::string failureText(const std::string& message, const std::string& path, const std::string& reason = "");

}  // namespace fault
