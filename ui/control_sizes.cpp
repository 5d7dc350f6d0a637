/*
 * Sizes controls from the best size they report.
 */
#include "ui/control_sizes.h"

#include <wx/button.h>

namespace harlune_ui {

void growToBestSize(wxWindow* control) {
    const wxSize size = control->GetSize();
    const wxSize best = control->GetBestSize();
    // Each dimension grows alone: 80x40 with a best size of 100x30 becomes 100x40.
    control->SetSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
}

void padExactFitButton(wxButton* button) {
    const wxSize best = button->GetBestSize();
    const wxSize padded(best.x + 2 * button->GetCharWidth(), best.y);
    // The minimum keeps a sizer from taking the padding back.
    button->SetMinSize(padded);
    button->SetSize(padded);
}

}  // namespace harlune_ui
