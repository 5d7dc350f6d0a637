// The Convert command: the core does the whole run; the window only asks
// its question and shows its outcome, one box per outcome, and keeps the
// last outcome in the status bar.
#include <wx/msgdlg.h>

#include <optional>

#include "dted/messages.h"
#include "ui/load_panel.h"
#include "ui/main_frame.h"
#include "ui/path_text.h"
#include "ui/save_panel.h"

namespace {

const char* const kNoInputNamed = "No input file named";
const char* const kNoOutputNamed = "No output file named";
const char* const kNameRule = "The name must end in .dt0, .dt1 or .dt2 (any case).";

// An empty field, found in the order the run checks the names: an output
// field is only looked at once the input name is a cell name.
std::optional<dted::ConvertOutcome> emptyField(const std::string& input, const std::string& output) {
    const auto failed = [](const char* message) {
        return dted::ConvertOutcome{dted::ConvertStatus::Failed, files::Result::failure(message, "")};
    };
    if (input.empty()) return failed(kNoInputNamed);
    if (dted::passesExtensionTest(input) && output.empty()) return failed(kNoOutputNamed);
    return std::nullopt;
}

// The run's own words; a refused name is followed by what a valid one is.
std::string failureText(const files::Result& result) {
    std::string text = result.message;
    if (result.message == dted::text::kInputInvalid || result.message == dted::text::kOutputInvalid) {
        text += std::string("\n") + kNameRule;
    }
    if (!result.detail.empty()) text += "\n" + result.detail;
    return text;
}

}  // namespace

bool MainFrame::askBeforeReplacing(const std::string& outputPath) {
    // No is the default, so a Return meant for the window keeps the file;
    // Escape and the close button answer Cancel and keep it too.
    const std::string question = std::string(dted::text::kOverwriteQuestion) + "\n" + outputPath;
    return wxMessageBox(harlune_ui::shownText(question), dted::text::kConfirmCaption,
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxYES;
}

// No is the default here too: converting a damaged cell is a choice to make
// on purpose, after reading which records are damaged.
bool MainFrame::askToConvertDamaged(const files::Result& damage) {
    const std::string question = damage.text() + "\n" + dted::text::kConvertAnyway;
    return wxMessageBox(harlune_ui::shownText(question), dted::text::kConfirmCaption,
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

void MainFrame::OnConvert(wxCommandEvent&) {
    const std::string input = harlune_ui::pathBytes(loadPanel->GetLoadTextCtrlValue());
    const std::string output = harlune_ui::pathBytes(savePanel->GetSaveTextCtrlValue());
    std::optional<dted::ConvertOutcome> outcome = emptyField(input, output);
    // The damage, or the header's untrue fields, the user chose not to convert.
    std::string keptFor;
    if (!outcome) {
        outcome = dted::runConvertCommand(
            input, output, [&](const std::string&) { return askBeforeReplacing(output); },
            [&](const files::Result& damage) {
                if (!askToConvertDamaged(damage)) keptFor = damage.message;
                return keptFor.empty();
            });
    }
    if (!keptFor.empty()) {
        SetStatusText(harlune_ui::shownText("Not converted: " + keptFor + " " + input));
        return;
    }
    showOutcome(*outcome, output);
}

// Written as asked, but not sound: the box must not read as a plain success.
void MainFrame::showDamagedOutput(const dted::ConvertOutcome& outcome, const std::string& outputPath) {
    SetStatusText(harlune_ui::shownText("Written with damage marks: " + outputPath));
    const std::string text =
        std::string(dted::text::kWritten) + "\n" + outputPath +
        "\nThe output carries the damage marks: " + dted::text::damageCarried(outcome.damagedRecords) + ".";
    wxMessageBox(harlune_ui::shownText(text), dted::text::kWarningCaption, wxOK | wxICON_WARNING, this);
}

void MainFrame::showOutcome(const dted::ConvertOutcome& outcome, const std::string& outputPath) {
    switch (outcome.status) {
        case dted::ConvertStatus::Written:
            if (outcome.damagedRecords > 0) {
                showDamagedOutput(outcome, outputPath);
                break;
            }
            SetStatusText(harlune_ui::shownText("Written: " + outcome.result.detail));
            wxMessageBox(harlune_ui::shownText(outcome.result.text()), dted::text::kSuccessCaption,
                         wxOK | wxICON_INFORMATION, this);
            break;
        case dted::ConvertStatus::Failed:
            SetStatusText(harlune_ui::shownText(outcome.result.message));
            wxMessageBox(harlune_ui::shownText(failureText(outcome.result)), dted::text::kErrorCaption, wxICON_ERROR,
                         this);
            break;
        case dted::ConvertStatus::Declined:
            SetStatusText(harlune_ui::shownText("Kept: " + outputPath));
            break;
    }
}
