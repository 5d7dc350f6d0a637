/*
 * Holds the table that ties each producer option to its value, its syntax and its places in the
 * header, and the rules by which such values are judged and formatted. Callers walk the table,
 * test a value with followsSyntax, and turn it into header text with fieldText. Checking belongs
 * before formatting, because fieldText parses accuracies without testing them. A new syntax needs
 * a case in both followsSyntax and syntaxWords, or it is refused and described by an empty string.
 */
#include "dted/producer_fields.h"

#include <algorithm>
#include <cstdio>

namespace dted {

namespace {

// Plain ASCII ranges, so the result depends neither on the locale nor on whether char is signed.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isPrintable(char c) { return c >= ' ' && c <= '~'; }

// A field's value without the blanks (or NULs) that pad it.
std::string withoutPadding(std::string value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    // Only the end is trimmed: leading and inner blanks survive, and a field of nothing but
    // padding becomes empty.
    return value;
}

// True for empty text, so a syntax that does not allow a blank field must test the size as well.
bool allOf(const std::string& text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

}  // namespace

const std::vector<ProducerField>& producerFields() {
    using V = ProducerValues;
    using S = FieldSyntax;
    namespace f = field;
    // Built on the first call and shared from then on, so references to its entries stay valid.
    // Security and absolute vertical accuracy list two spans each, because two header records
    // repeat them.
    static const std::vector<ProducerField> fields = {
        {"--security", &V::security, S::SecurityCode, {f::cUHLSECCODE, f::cDSISECCODE}},
        {"--release-markings", &V::markings, S::Markings, {f::cDSISECCONT}},
        {"--handling", &V::handling, S::Text, {f::cDSISECHAND}},
        {"--merge-version", &V::mergeVersion, S::Letter, {f::cDSIMERVERNO}},
        {"--maintenance-date", &V::maintenanceDate, S::YearMonth, {f::cDSIMAINTDATE}},
        {"--merge-date", &V::mergeDate, S::YearMonth, {f::cDSIMERDATE}},
        {"--maintenance-code", &V::maintenanceCode, S::Code, {f::cDSIMAINTDESC}},
        {"--collection-system", &V::collectionSystem, S::Text, {f::cDSIDIGISYS}},
        {"--absolute-horizontal-accuracy", &V::absoluteHorizontalAccuracy, S::Accuracy, {f::cACCABSHORIACC}},
        {"--absolute-vertical-accuracy",
         &V::absoluteVerticalAccuracy,
         S::Accuracy,
         {f::cUHLABSVERTACC, f::cACCABSVERTACC}},
        {"--relative-horizontal-accuracy", &V::relativeHorizontalAccuracy, S::Accuracy, {f::cACCRELHORIACC}},
        {"--relative-vertical-accuracy", &V::relativeVerticalAccuracy, S::Accuracy, {f::cACCRELVERTACC}},
    };
    return fields;
}

// Taking the narrowest span means a value that fits is not cut in any of its places. A security
// code is limited to 1 whatever its spans measure. The table must give each field at least one
// span, since front() is undefined on an empty vector.
std::size_t widthOf(const ProducerField& field) {
    std::size_t width = field.spans.front().width;
    for (const auto& span : field.spans) width = std::min(width, span.width);
    return field.syntax == FieldSyntax::SecurityCode ? 1 : width;
}

// Padding is removed first, which lets the same rules serve a blank-filled field and a typed
// value. No width is tested for Text; that limit is widthOf's.
bool followsSyntax(FieldSyntax syntax, const std::string& value) {
    const std::string text = withoutPadding(value);
    switch (syntax) {
        case FieldSyntax::SecurityCode:
            return text.size() == 1 && (text == "S" || text == "C" || text == "R" || text == "U");
        case FieldSyntax::Markings:
            // An empty value passes, so blank markings are valid, and so is a single character.
            return text.size() <= 2 &&
                   std::all_of(text.begin(), text.end(), [](char c) { return isUpper(c) || isDigit(c); });
        case FieldSyntax::Text:
            return allOf(text, isPrintable) && (text.empty() || text.front() != ' ');
        case FieldSyntax::Letter:
            return text.size() == 1 && isUpper(text[0]);
        case FieldSyntax::YearMonth:
            // Comparing the month as text works because both sides are two digits: "0512" passes,
            // "0513" and "0500" do not. "0000" needs its own test, as its month would fail.
            return text.size() == 4 && allOf(text, isDigit) &&
                   (text == "0000" || (text.substr(2) >= "01" && text.substr(2) <= "12"));
        case FieldSyntax::Code:
            return text.size() == 4 && allOf(text, isDigit);
        case FieldSyntax::Accuracy:
            // Leading zeros are optional: "30" and "0030" both pass, while a sign or a decimal
            // point does not.
            return text == "NA" || (!text.empty() && text.size() <= 4 && allOf(text, isDigit));
    }
    return false;
}

// Words the same rules followsSyntax applies, so a change to one needs a change to the other.
const char* syntaxWords(FieldSyntax syntax) {
    switch (syntax) {
        case FieldSyntax::SecurityCode:
            return "S, C, R or U";
        case FieldSyntax::Markings:
            return "up to two capital letters or digits";
        case FieldSyntax::Text:
            return "printable ASCII, not starting with a space";
        case FieldSyntax::Letter:
            return "one capital letter";
        case FieldSyntax::YearMonth:
            return "YYMM with a month from 01 to 12, or 0000";
        case FieldSyntax::Code:
            return "four digits";
        case FieldSyntax::Accuracy:
            return "whole metres from 0 to 9999, or NA";
    }
    return "";
}

// "30" becomes "0030", while "NA" and values of other syntaxes pass through unchanged. An accuracy
// must be digits or exactly "NA" without padding: std::stoi throws on text that does not begin
// with a number.
std::string fieldText(FieldSyntax syntax, const std::string& value) {
    if (syntax != FieldSyntax::Accuracy || value == "NA") return value;
    char text[8];
    std::snprintf(text, sizeof text, "%04d", std::stoi(value));
    return text;
}

}  // namespace dted
