// View > Preview: one preview window, brought up to date with the two
// path fields each time it is asked for.
#include "ui/load_panel.h"
#include "ui/main_frame.h"
#include "ui/path_text.h"
#include "ui/preview_frame.h"
#include "ui/save_panel.h"

void MainFrame::OnPreview(wxCommandEvent&) {
    auto* preview = wxDynamicCast(FindWindowByName(kPreviewFrameName, this), PreviewFrame);
    if (!preview) preview = new PreviewFrame(this);
    preview->showCells(harlune_ui::pathBytes(loadPanel->GetLoadTextCtrlValue()),
                       harlune_ui::pathBytes(savePanel->GetSaveTextCtrlValue()));
    preview->Show();
    preview->Raise();
}
