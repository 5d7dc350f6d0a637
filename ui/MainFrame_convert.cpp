// The Convert command: the core does the whole run; the window only asks
// its question and shows its outcome, one box per outcome.
#include <wx/msgdlg.h>

#include "LoadPanel.h"
#include "MainFrame.h"
#include "SavePanel.h"
#include "convert_command.h"
#include "messages.h"
#include "path_text.h"

bool MainFrame::askBeforeReplacing(const std::string& question) {
    // Only Yes replaces: closing the box with Escape or its close button
    // answers Cancel and must keep the file.
    return wxMessageBox(harlune_ui::shownText(question), dted::text::kConfirmCaption, wxYES_NO, this) == wxYES;
}

void MainFrame::OnConvert(wxCommandEvent&) {
    const dted::ConvertOutcome outcome = dted::runConvertCommand(
        harlune_ui::pathBytes(loadPanel->GetLoadTextCtrlValue()), harlune_ui::pathBytes(savePanel->GetSaveTextCtrlValue()),
        [this](const std::string& question) { return askBeforeReplacing(question); });

    const wxString text = harlune_ui::shownText(outcome.result.text());
    switch (outcome.status) {
    case dted::ConvertStatus::Written:
        wxMessageBox(text, dted::text::kSuccessCaption, wxOK | wxICON_INFORMATION, this);
        break;
    case dted::ConvertStatus::Failed:
        wxMessageBox(text, dted::text::kErrorCaption, wxICON_ERROR, this);
        break;
    case dted::ConvertStatus::Declined:
        break;
    }
}
