/*
 * Turns one InfoReport into text: labelled rows for people, a failure message, or a single JSON
 * object. The JSON is built as plain strings by JsonObject, which appends pairs in the order of
 * the calls, with small helpers that return finished JSON for nested lists and objects and `null`
 * for values that are absent. jsonReport checks `read.ok` before it touches `summary`; textReport
 * makes no such check and relies on its caller for it.
 */
#include "cli/info/info_report.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "batch/json_text.h"
#include "batch/terminal_text.h"
#include "view/summary_lines.h"

namespace cli {

namespace {

// `format` must take exactly one double. 45.5 under %.6f gives 45.500000; a result longer than 63
// characters is cut, since snprintf never writes past the buffer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One key and value after another, commas between.
class JsonObject {
public:
    // A name as `key`, and where its bytes are not UTF-8, so that the text
    // alone would not tell which file it is, `key`_bytes in hex too.
    JsonObject& name(const char* key, const std::string& value) {
        text(key, value);
        if (!batch::isUtf8(value))
            raw((std::string(key) + "_bytes").c_str(), batch::jsonString(batch::hexBytes(value)));
        return *this;
    }
    // Each pair passes through here, so the opening brace and the commas are decided in one place.
    // The key is quoted here, but `value` is written as it stands and must already be valid JSON.
    JsonObject& raw(const char* key, const std::string& value) {
        out_ << (first_ ? "{" : ",") << batch::jsonString(key) << ":" << value;
        first_ = false;
        return *this;
    }
    JsonObject& text(const char* key, const std::string& value) { return raw(key, batch::jsonString(value)); }
    // An int or a std::size_t converts equally well to long long and double, so passing one uncast
    // would be ambiguous; that is why callers cast counts first.
    JsonObject& number(const char* key, long long value) { return raw(key, std::to_string(value)); }
    JsonObject& number(const char* key, double value) { return raw(key, formatted("%.6f", value)); }
    JsonObject& flag(const char* key, bool value) { return raw(key, value ? "true" : "false"); }
    // The closing brace goes on a copy, so the object itself stays open for more pairs. Without
    // any pair the opening brace was never written either, hence the separate {}.
    std::string str() const { return first_ ? "{}" : out_.str() + "}"; }

private:
    std::ostringstream out_;
    bool first_ = true;
};

std::string jsonNumberOrNull(const std::optional<double>& value) {
    return value ? formatted("%.6f", *value) : std::string("null");
}

// Lists only the entries held in `first`, or [] when there are none; jsonReport takes the number
// of damaged records from its own field, not from this list's length.
std::string jsonDamage(const dted::DamageReport& damage) {
    std::string list = "[";
    for (std::size_t i = 0; i < damage.first.size(); ++i) {
        // The temporary JsonObject lives until the end of the whole expression, so chaining
        // through the returned references is valid, and str() hands back a string of its own.
        list += (i ? "," : "") + JsonObject()
                                     .number("record", static_cast<long long>(damage.first[i].record))
                                     .text("what", damage.first[i].what)
                                     .str();
    }
    return list + "]";
}

std::string jsonFindings(const dted::Findings& findings) {
    std::string list = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        list += (i ? "," : "") + JsonObject()
                                     .text("rule", findings[i].what().name)
                                     .text("severity", dted::severityName(findings[i].what().severity))
                                     .text("where", findings[i].where)
                                     .text("found", findings[i].found)
                                     .str();
    }
    return list + "]";
}

std::string jsonHeights(const dted::ElevationStatistics& h) {
    // Without heights the whole object becomes null, so a script never meets a minimum or mean
    // that stands for nothing.
    if (!h.hasHeights()) return "null";
    return JsonObject()
        .number("minimum", static_cast<long long>(h.minimum))
        .number("maximum", static_cast<long long>(h.maximum))
        .number("mean", h.mean)
        .str();
}

// Dividing by 10.0 rather than 10 keeps the fraction, and %g drops trailing zeros: 30 tenths print
// as 3, and 15 as 1.5.
std::string jsonTenthsAsSeconds(const std::optional<int>& tenths) {
    return tenths ? formatted("%g", *tenths / 10.0) : std::string("null");
}

}  // namespace

std::string textReport(const InfoReport& report) {
    std::vector<view::SummaryLine> lines = view::summaryLines(report.summary);
    // Added before the loop below so that the picture's path is escaped with the other values. A
    // picture that failed gets no row.
    if (!report.picture.empty() && report.pictureResult.ok) lines.push_back({"picture", report.picture});
    // Header texts come from the file as much as the paths do.
    for (auto& line : lines) line.value = batch::escapedForTerminal(line.value);
    // Values are escaped before alignedText sees them, so it lays out the text that is really
    // printed.
    return batch::escapedForTerminal(report.path) + "\n" + view::alignedText(lines);
}

// Only `detail` is escaped; `message` is printed as it is, so text from outside belongs in
// `detail`. An empty `detail` adds no second line.
std::string failureText(const files::Result& failure) {
    return "harlune-info: " + failure.message +
           (failure.detail.empty() ? "" : "\n" + batch::escapedForTerminal(failure.detail));
}

std::string jsonReport(const InfoReport& report) {
    JsonObject json;
    json.name("path", report.path).flag("readable", report.read.ok);
    // An unreadable cell ends here with four keys, or five when the path needs its hex form, so
    // scripts have to test `readable` before looking for the others.
    if (!report.read.ok) return json.text("error", report.read.message).text("detail", report.read.detail).str();
    const dted::CellSummary& s = report.summary;
    // Optional values are tested for presence, so level 0 prints as 0 and only a missing level as
    // null. The zone is a plain number in which 0 means none, and that 0 prints as null.
    json.flag("sound", s.sound())
        .raw("level", s.level ? std::to_string(*s.level) : "null")
        .text("level_designator", s.levelDesignator)
        .flag("counts_fit_level", s.countsFitLevel)
        .raw("origin_latitude", jsonNumberOrNull(s.originLat))
        .raw("origin_longitude", jsonNumberOrNull(s.originLon))
        .text("origin_latitude_text", s.originLatText)
        .text("origin_longitude_text", s.originLonText)
        .raw("extent_longitude", jsonNumberOrNull(s.lonExtent()))
        .raw("extent_latitude", jsonNumberOrNull(s.latExtent()))
        .number("longitude_lines", static_cast<long long>(s.lines))
        .number("latitude_points", static_cast<long long>(s.points))
        .raw("longitude_interval_arcsec", jsonTenthsAsSeconds(s.lonIntervalTenths))
        .raw("latitude_interval_arcsec", jsonTenthsAsSeconds(s.latIntervalTenths))
        .raw("latitude_zone", s.zone ? std::to_string(s.zone) : "null")
        .text("producer", s.producer)
        .text("edition", s.edition)
        .text("merge_version", s.mergeVersion)
        .text("maintenance_date", s.maintenanceDate)
        .text("merge_date", s.mergeDate)
        .text("product_specification", s.productSpecification)
        .text("product_specification_date", s.productSpecificationDate)
        .text("compilation_date", s.compilationDate)
        .text("horizontal_datum", s.horizontalDatum)
        .text("vertical_datum", s.verticalDatum)
        .text("security_code", s.dsiSecurityCode)
        .text("uhl_security_code", s.uhlSecurityCode)
        .text("partial_cell", s.partialCell)
        .text("release_markings", s.releaseMarkings)
        .text("handling", s.handling)
        .text("maintenance_code", s.maintenanceCode)
        .text("collection_system", s.collectionSystem)
        .text("uhl_absolute_vertical_accuracy", s.uhlAbsoluteVerticalAccuracy)
        .text("absolute_horizontal_accuracy", s.absoluteHorizontalAccuracy)
        .text("absolute_vertical_accuracy", s.absoluteVerticalAccuracy)
        .text("relative_horizontal_accuracy", s.relativeHorizontalAccuracy)
        .text("relative_vertical_accuracy", s.relativeVerticalAccuracy)
        .raw("elevation", jsonHeights(s.heights))
        .number("posts", s.heights.posts)
        .number("void_posts", s.heights.voidPosts)
        .number("void_percent", s.heights.voidPercent())
        .number("damaged_records", static_cast<long long>(s.damage.damagedRecords))
        .raw("first_damaged", jsonDamage(s.damage))
        .raw("header_findings", jsonFindings(s.header))
        .number("tape_labels", static_cast<long long>(s.tapeLabels));
    // The picture keys appear only when a path is set. Unlike the text form, a failed picture is
    // still named here, with `picture_error` beside it.
    if (!report.picture.empty()) {
        json.name("picture", report.picture);
        if (!report.pictureResult.ok) json.text("picture_error", report.pictureResult.text());
    }
    return json.str();
}

}  // namespace cli
