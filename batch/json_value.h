// JSON read back: the plans and journals harlune-make writes, which a user
// may hand over edited, cut short or made up. Only what those files need;
// bounded in depth so that no text exhausts the stack.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace batch {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                                        // a string's bytes, escapes undone (UTF-8)
    std::vector<JsonValue> items;                            // an array's
    std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in their order

    // The member named `key` of an object (the first where a name repeats);
    // null when this is no object or has none of that name.
    const JsonValue* member(const std::string& key) const;
};

// Arrays and objects nested deeper than this are refused.
constexpr int kMostJsonDepth = 32;

// Reads the one JSON value that `text` holds, white space around it
// allowed. False, with `error` saying what is wrong and at which byte, when
// `text` is not one value, or nests deeper than kMostJsonDepth.
bool readJson(const std::string& text, JsonValue& value, std::string& error);

}  // namespace batch
