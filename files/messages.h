// What a failed read or write tells the user, whatever the file: every
// program and the window show the same words.
#pragma once

namespace files::text {

inline const char* const kOutputExists = "Output file exists; use --force to replace it";
inline const char* const kOutputChanged = "Output file changed while it was being written; it is kept";
inline const char* const kIsFileRead = "Is a file this run reads";
inline const char* const kCouldNotOpen = "File could not be opened";
inline const char* const kCouldNotRead = "File could not be read";
inline const char* const kCouldNotWrite = "File could not be written";

}  // namespace files::text
