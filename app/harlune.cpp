#include "harlune.h"

#include "MainFrame.h"

wxIMPLEMENT_APP(harlune);

bool harlune::OnInit() {
    auto* frame = new MainFrame("Harlune", wxDefaultPosition, wxDefaultSize, kMainFrameStyle);
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}
