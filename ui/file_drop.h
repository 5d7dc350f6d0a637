// Files and folders dropped on the window, handed to whoever takes them.
#pragma once

#include <wx/dnd.h>

#include <functional>
#include <utility>

namespace harlune_ui {

class FileDrop : public wxFileDropTarget {
public:
    using Taker = std::function<void(const wxArrayString& paths)>;
    explicit FileDrop(Taker take) : take_(std::move(take)) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) override {
        if (paths.empty()) return false;
        take_(paths);
        return true;
    }

private:
    Taker take_;
};

}  // namespace harlune_ui
