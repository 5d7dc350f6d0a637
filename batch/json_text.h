// Text for scripts: names and messages from outside as JSON strings that
// any JSON reader takes, whatever bytes they hold.
#pragma once

#include <string>

namespace batch {

// `text` as a JSON string, quotes included; each byte that is not part of
// valid UTF-8 becomes U+FFFD, the replacement character.
std::string jsonString(const std::string& text);

}  // namespace batch
