// Sizes that keep every label readable under any theme: a control keeps
// its fixed place, but never shrinks below what its content needs.
#pragma once

class wxButton;
class wxWindow;

namespace harlune_ui {

// Grows `control` to its best size where the size it was given is smaller.
void growToBestSize(wxWindow* control);

// GTK draws an exact-fit button's label right against its edges: this
// gives it a character's width of room on each side.
void padExactFitButton(wxButton* button);

}  // namespace harlune_ui
