// The application: builds and shows the main window at start-up.
#pragma once

#include <wx/app.h>

class harlune : public wxApp {
public:
    bool OnInit() override;
};
