/*
 * Judges and builds names by their text alone, without looking at the disk; both builders rely on
 * levelOfCellName.
 */
#include "ui/cell_names.h"

namespace harlune_ui {

std::optional<int> levelOfCellName(const wxString& path) {
    const wxString extension = path.AfterLast('.').Lower();
    // AfterLast returns the whole string when there is no dot, so without the Find test a bare
    // "dt1" would pass.
    if (path.Find('.') == wxNOT_FOUND || extension.length() != 3 || !extension.StartsWith("dt")) return std::nullopt;
    const wxUniChar digit = extension[2];
    if (digit < '0' || digit > '2') return std::nullopt;
    return static_cast<int>(digit.GetValue() - '0');
}

wxString suggestedOutput(const wxString& input) {
    const std::optional<int> level = levelOfCellName(input);
    if (!level || *level == 2) return wxEmptyString;
    // "N45.DT1" becomes "N45.DT2", its case kept.
    return input.substr(0, input.length() - 1) + "2";
}

wxString withCellExtension(const wxString& path, int level) {
    if (levelOfCellName(path)) return path;
    return path + wxString::Format(".dt%d", level);
}

}  // namespace harlune_ui
