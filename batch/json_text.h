// Text for scripts: names and messages from outside as JSON strings that
// any JSON reader takes, whatever bytes they hold.
#pragma once

#include <string>

namespace batch {

// `text` as a JSON string, quotes included; each byte that is not part of
// valid UTF-8 becomes U+FFFD, the replacement character.
std::string jsonString(const std::string& text);

// `"key":"name"` for a file's name; where its bytes are not UTF-8, so that
// the text alone would not tell two files apart, `"key_bytes":"HEX"` after it.
std::string jsonName(const std::string& key, const std::string& name);

// Whether every byte of `text` is part of a whole UTF-8 character.
bool isUtf8(const std::string& text);

// Each byte as two lower-case hex digits.
std::string hexBytes(const std::string& text);

}  // namespace batch
