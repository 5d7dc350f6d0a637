/*
 * Counts how many of the files a batch would write already exist, and asks the user what to do
 * about them. A folder request goes through the cell search to get its output paths, which are
 * then counted like a list handed in directly. Counting asks nothing, so the question is the
 * caller's own step.
 */
#include "ui/existing_outputs.h"

#include <filesystem>

#include "batch/cell_search.h"
#include "ui/path_text.h"
#include "ui/question_dialog.h"

namespace harlune_ui {

namespace {

// As the batch counts them: anything but a folder holds the name.
bool taken(const std::string& output) {
    // symlink_status looks at the link itself, so a dangling link still holds the name. A failed
    // lookup fills the error code instead of throwing, and its path counts as free.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(output, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

ExistingOutputs countExistingOutputs(const std::vector<std::string>& outputs) {
    ExistingOutputs found;
    for (const std::string& output : outputs) {
        ++found.cells;
        if (taken(output)) ++found.existing;
    }
    return found;
}

ExistingOutputs findExistingOutputs(const FolderRequest& request) {
    const batch::CellSearch search =
        batch::findCells({pathBytes(request.inputFolder)}, pathBytes(request.outputFolder), request.level);
    std::vector<std::string> outputs;
    for (const batch::CellJob& cell : search.cells) outputs.push_back(cell.output);
    return countExistingOutputs(outputs);
}

ExistingChoice askAboutExistingOutputs(wxWindow* parent, const wxString& title, const wxString& question) {
    QuestionDialog ask(parent, title, question, {{wxID_YES, "Replace them"}, {wxID_NO, "Leave them as they are"}},
                       wxID_NO);
    switch (ask.ShowModal()) {
        case wxID_YES:
            return ExistingChoice::Replace;
        case wxID_NO:
            return ExistingChoice::Leave;
        default:
            return ExistingChoice::Cancel;
    }
}

}  // namespace harlune_ui
