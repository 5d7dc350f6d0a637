/*
 * Reads a JSON text into a tree of JsonValue by recursive descent. readValue picks a reader by the
 * next byte, and readArray and readObject call it back for what they hold. The readers share the
 * position at_; one that fails leaves its reason in why_ and returns false, which each caller
 * passes straight up until read turns it into the error message. After a failure the value may
 * hold the part read so far, so it is of use only when readJson returns true.
 */
#include "batch/json_value.h"

#include <cstdlib>
#include <cstring>

namespace batch {

namespace {

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    bool read(JsonValue& value, std::string& error) {
        skipSpace();
        if (!readValue(value, 0)) {
            error = why_ + " at byte " + std::to_string(at_);
            return false;
        }
        skipSpace();
        // "1 2" is refused: the number ends at byte 1, the space is skipped, and the error names
        // byte 2.
        if (at_ != text_.size()) {
            error = "text after the value at byte " + std::to_string(at_);
            return false;
        }
        return true;
    }

private:
    // Returns false so that a reader can record the reason and give up in one statement.
    bool fail(const char* why) {
        why_ = why;
        return false;
    }

    bool atEnd() const { return at_ >= text_.size(); }
    // The NUL at the end matches no character the callers look for, so they can test for a token
    // without asking atEnd first.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    void skipSpace() {
        while (!atEnd() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
    }

    bool take(const char* word) {
        const std::size_t n = std::strlen(word);
        // compare looks at no more than `n` characters and does not match when fewer are left.
        // What follows the word is the caller's concern: "truex" passes here and fails in read as
        // text after the value.
        if (text_.compare(at_, n, word) != 0) return fail("not a JSON value");
        at_ += n;
        return true;
    }

    bool readValue(JsonValue& value, int depth) {
        if (atEnd()) return fail("the text ends where a value should be");
        switch (peek()) {
            case '{':
                value.kind = JsonValue::Kind::Object;
                // `depth` is the number of arrays and objects open around a value: 0 for the
                // outermost, 1 for what it directly holds.
                return readObject(value, depth + 1);
            case '[':
                value.kind = JsonValue::Kind::Array;
                return readArray(value, depth + 1);
            case '"':
                value.kind = JsonValue::Kind::String;
                return readString(value.text);
            case 't':
                value.kind = JsonValue::Kind::Bool;
                value.boolean = true;
                return take("true");
            case 'f':
                value.kind = JsonValue::Kind::Bool;
                return take("false");
            case 'n':
                value.kind = JsonValue::Kind::Null;
                return take("null");
            // Whatever starts no other kind is tried as a number, so a stray letter ends as "not a
            // JSON value" from readNumber.
            default:
                value.kind = JsonValue::Kind::Number;
                return readNumber(value.number);
        }
    }

    bool readArray(JsonValue& value, int depth) {
        // Each level of nesting uses more of the call stack; the limit stops a long run of '['
        // from exhausting it.
        if (depth > kMostJsonDepth) return fail("arrays and objects nested too deep");
        ++at_;
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            // The item is added first and filled in place. After a comma a value must follow: in
            // "[1,]" readValue meets the ']' and fails.
            value.items.emplace_back();
            skipSpace();
            if (!readValue(value.items.back(), depth)) return false;
            skipSpace();
            if (peek() == ']') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail("expected ',' or ']'");
            ++at_;
        }
    }

    bool readObject(JsonValue& value, int depth) {
        if (depth > kMostJsonDepth) return fail("arrays and objects nested too deep");
        ++at_;
        skipSpace();
        if (peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            // Also what refuses a comma before the closing brace, as in {"a":1,}.
            if (peek() != '"') return fail("expected a member's name");
            // Repeated names are not merged: each gets an entry of its own, in the order read.
            value.members.emplace_back();
            if (!readString(value.members.back().first)) return false;
            skipSpace();
            if (peek() != ':') return fail("expected ':'");
            ++at_;
            skipSpace();
            if (!readValue(value.members.back().second, depth)) return false;
            skipSpace();
            if (peek() == '}') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail("expected ',' or '}'");
            ++at_;
        }
    }

    // JSON's number grammar, then the C library's conversion.
    bool readNumber(double& number) {
        const std::size_t start = at_;
        if (peek() == '-') ++at_;
        if (!digits()) return fail("not a JSON value");
        if (peek() == '.') {
            ++at_;
            if (!digits()) return fail("expected digits after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) return fail("expected digits in the exponent");
        }
        // Only the stretch just checked goes to strtod, which by itself would also take "inf" or
        // hexadecimal. Of "0x10" just the "0" is read, and the "x" is left for the caller to
        // refuse.
        number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        return true;
    }

    // False when there was not one digit, which is how "-", "1." and "1e" are refused.
    bool digits() {
        const std::size_t start = at_;
        while (peek() >= '0' && peek() <= '9') ++at_;
        return at_ > start;
    }

    bool hexQuad(unsigned& code) {
        // Tested once for all four digits, so the loop can index without a check of its own.
        if (at_ + 4 > text_.size()) return fail("the text ends inside a \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const char* digits = "0123456789abcdef0123456789ABCDEF";
            // strchr finds the terminating NUL too, so a NUL byte has to be kept from it.
            const char* found = c != '\0' ? std::strchr(digits, c) : nullptr;
            if (!found) return fail("expected four hex digits after \\u");
            // The table holds the digits twice, so the place modulo 16 is the value in either
            // case: 'B' is at place 27, and 27 % 16 is 11.
            code = code * 16 + static_cast<unsigned>((found - digits) % 16);
        }
        return true;
    }

    // The first byte tells the length, the others carry six bits each: 0xE9 becomes C3 A9, 0x20AC
    // becomes E2 82 AC.
    static void appendUtf8(unsigned code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // \uD83D\uDE00 is one character; a lone half of a pair stands as U+FFFD.
    bool readEscapedCode(std::string& out) {
        unsigned code = 0;
        if (!hexQuad(code)) return false;
        if (code >= 0xD800 && code < 0xDC00 && text_.compare(at_, 2, "\\u") == 0) {
            const std::size_t second = at_;
            at_ += 2;
            unsigned low = 0;
            if (!hexQuad(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) {
                // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), out);
                return true;
            }
            at_ = second;
        }
        appendUtf8(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code, out);
        return true;
    }

    bool readString(std::string& out) {
        // Steps over the opening quote, which the caller has already seen. Characters are
        // appended, so `out` must come in empty.
        ++at_;
        for (;;) {
            if (atEnd()) return fail("the text ends inside a string");
            const char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) return fail("the text ends inside a string");
            const char escaped = text_[at_++];
            // The two strings are paired by place: 'n' is at place 5 of `from`, the newline at
            // place 5 of `to`.
            const char* from = "\"\\/bfnrt";
            const char* to = "\"\\/\b\f\n\r\t";
            if (escaped == 'u') {
                if (!readEscapedCode(out)) return false;
            } else if (const char* found = escaped != '\0' ? std::strchr(from, escaped) : nullptr) {
                out += to[found - from];
            } else {
                return fail("an unknown escape inside a string");
            }
        }
    }

    // A reference, so the text must outlive the reader; in readJson the reader ends with the call.
    const std::string& text_;
    std::size_t at_ = 0;
    std::string why_;
};

}  // namespace

// Looks through the members in order, so the first of a repeated name wins. The pointer leads into
// this value and lasts only while its members stay unchanged.
const JsonValue* JsonValue::member(const std::string& key) const {
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

bool readJson(const std::string& text, JsonValue& value, std::string& error) {
    // The readers append to what is there, so a value used before must be emptied first. `text`
    // must therefore not be a string inside `value`. On success `error` is left as it was.
    value = JsonValue{};
    return JsonReader(text).read(value, error);
}

}  // namespace batch
