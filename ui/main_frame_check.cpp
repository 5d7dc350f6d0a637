// View > Check cells...: a folder, or an archive or cell, picked and checked
// by harlune-check beside the window, its report listed as it ends.
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "dted/messages.h"
#include "ui/check_cells_dialog.h"
#include "ui/main_frame.h"
#include "ui/question_dialog.h"

namespace {

const char* const kArchiveWildcard =
    "Archives and DTED files (*.zip;*.tar;*.tar.gz;*.tgz;*.gz;*.dt0;*.dt1;*.dt2)|"
    "*.zip;*.ZIP;*.tar;*.TAR;*.tar.gz;*.TAR.GZ;*.tgz;*.TGZ;*.gz;*.GZ;*.dt0;*.DT0;*.dt1;*.DT1;*.dt2;*.DT2|"
    "All files|*";

// A folder, or an archive or cell: asked first which, as no one dialog of
// the desktop's picks both. Empty when the user cancels.
wxString pickWhatToCheck(wxWindow* parent) {
    harlune_ui::QuestionDialog ask(parent, harlune_ui::kCheckCellsTitle,
                                   "Check the cells of a folder, or of an archive or a single cell?",
                                   {{wxID_YES, "Folder..."}, {wxID_NO, "Archive or cell..."}}, wxID_YES);
    switch (ask.ShowModal()) {
        case wxID_YES: {
            wxDirDialog folder(parent, "Folder to check", wxEmptyString, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
            return folder.ShowModal() == wxID_OK ? folder.GetPath() : wxString();
        }
        case wxID_NO: {
            wxFileDialog file(parent, "Archive or cell to check", wxEmptyString, wxEmptyString, kArchiveWildcard,
                              wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            return file.ShowModal() == wxID_OK ? file.GetPath() : wxString();
        }
        default:
            return {};
    }
}

}  // namespace

void MainFrame::OnCheckCells(wxCommandEvent&) {
    const wxString path = pickWhatToCheck(this);
    if (!path.empty()) CheckCells(path);
}

void MainFrame::CheckCells(const wxString& path) {
    auto* dialog = new harlune_ui::CheckCellsDialog(this, path);
    wxString error;
    if (!dialog->start(&error)) {
        dialog->Destroy();
        SetStatusText(error.BeforeFirst('\n'));
        wxMessageBox(error, dted::text::kErrorCaption, wxICON_ERROR, this);
        return;
    }
    dialog->Show();
}
