// The window as built: every window with its id, label, place, size, style
// and name, the menus with their accelerators and help texts, and a frame
// that keeps its size.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <memory>

#include "ui/ids.h"
#include "window_fixture.h"

namespace {

using WindowTree = WindowTest;

std::string text(const wxString& s) { return s.utf8_string(); }

// Direct children only, in the order they were created; grandchildren are not listed.
std::vector<std::string> namesOfChildren(wxWindow* parent) {
    std::vector<std::string> names;
    for (wxWindow* child : parent->GetChildren()) names.push_back(text(child->GetName()));
    return names;
}

TEST_F(WindowTree, FrameHoldsMenusStatusBarAndMainPanel) {
    EXPECT_EQ(text(frame()->GetTitle()), "Harlune");
    EXPECT_EQ(text(frame()->GetName()), "frame");
    EXPECT_EQ(frame()->GetParent(), nullptr);

    wxStatusBar* status = frame()->GetStatusBar();
    // Later lines dereference the pointer, so a missing status bar has to end the test here.
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetId(), 0);
    EXPECT_EQ(text(status->GetName()), "status_line");
    EXPECT_EQ(status->GetFieldsCount(), 1);
    EXPECT_TRUE(status->HasFlag(wxSTB_SIZEGRIP));

    wxWindow* mainPanel = panel("Main");
    ASSERT_NE(mainPanel, nullptr);
    EXPECT_EQ(mainPanel->GetParent(), frame());
    EXPECT_TRUE(mainPanel->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_EQ(mainPanel->GetPosition(), wxPoint(0, 0));
    // Creation order is the tab order.
    EXPECT_EQ(namesOfChildren(mainPanel), (std::vector<std::string>{"Load", "Save", "button", "button"}));
}

// GTK draws an exact-fit button's label against its edges; half a
// character each side keeps it clear.
bool hasRoomBesideItsLabel(wxButton* button) {
    // The margin of half a character on each side adds up to one character width: a label 40
    // pixels wide with characters of 8 needs a button of at least 48. The height needs no more
    // than the button's own best size.
    return button->GetSize().x >= button->GetTextExtent(button->GetLabel()).x + button->GetCharWidth() &&
           button->GetSize().y >= button->GetBestSize().y;
}

// The window name and the visible caption are separate: the panel named "Save" is captioned
// "Convert".
struct PanelCase {
    const char* name;
    const char* groupLabel;
};

class PathPanel : public WindowTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PathPanel, HoldsGroupBoxFieldAndBrowseButtonAtFixedPlaces) {
    wxWindow* pathPanel = panel(GetParam().name);
    ASSERT_NE(pathPanel, nullptr);
    EXPECT_EQ(pathPanel->GetParent(), panel("Main"));
    EXPECT_TRUE(pathPanel->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_EQ(pathPanel->GetSize(), wxSize(580, 65));
    // Stops the test unless there are exactly these three children, because the lines below pick
    // them by index.
    ASSERT_EQ(namesOfChildren(pathPanel), (std::vector<std::string>{"groupBox", "text", "button"}));

    auto* box = wxDynamicCast(pathPanel->GetChildren()[0], wxStaticBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetId(), wxID_STATIC);
    EXPECT_EQ(text(box->GetLabel()), GetParam().groupLabel);
    EXPECT_EQ(box->GetPosition(), wxPoint(0, 0));
    // The box starts at the panel's corner and has the panel's size, so it frames the whole panel.
    EXPECT_EQ(box->GetSize(), wxSize(580, 65));

    auto* field = wxDynamicCast(pathPanel->GetChildren()[1], wxTextCtrl);
    ASSERT_NE(field, nullptr);
    // The same id in both panels; the fixture relies on this when it looks a field up below its
    // panel.
    EXPECT_EQ(field->GetId(), ID_SAVE);
    EXPECT_EQ(field->GetPosition(), wxPoint(12, 24));
    EXPECT_EQ(field->GetSize().x, 500);
    // The height follows the font: 24 pixels at least, and more where the best size asks for it.
    EXPECT_GE(field->GetSize().y, std::max(24, field->GetBestSize().y)) << "the text is never clipped";
    EXPECT_TRUE(field->IsSingleLine());
    // With this flag the field would take Return for itself as a text event. Without it the key is
    // left to the window, where Return is the accelerator of the Convert menu item.
    EXPECT_FALSE(field->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(text(field->GetValue()), "") << "both fields start empty";

    auto* browse = wxDynamicCast(pathPanel->GetChildren()[2], wxButton);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->GetId(), ID_LOAD);
    EXPECT_EQ(text(browse->GetLabel()), "...");
    EXPECT_EQ(browse->GetPosition(), wxPoint(524, 22));
    EXPECT_TRUE(browse->HasFlag(wxBU_EXACTFIT));
    EXPECT_TRUE(hasRoomBesideItsLabel(browse));
    // Button and box are both children of the panel, so their rectangles share one coordinate
    // system and can be compared directly.
    EXPECT_LE(browse->GetRect().GetBottom(), box->GetRect().GetBottom()) << "inside its group";
}

INSTANTIATE_TEST_SUITE_P(Panels, PathPanel, ::testing::Values(PanelCase{"Load", "Load"}, PanelCase{"Save", "Convert"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTree, ColumnPlacesPanelsAndButtonRowWithTheirBorders) {
    wxButton* quit = quitButton();
    wxButton* convert = convertButton();
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(convert, nullptr);
    for (wxButton* button : {quit, convert}) {
        EXPECT_EQ(button->GetParent(), panel("Main"));
        EXPECT_EQ(text(button->GetName()), "button");
        EXPECT_TRUE(button->HasFlag(wxBU_EXACTFIT));
        EXPECT_TRUE(hasRoomBesideItsLabel(button)) << text(button->GetLabel());
    }
    EXPECT_EQ(text(quit->GetLabel()), "Quit");
    EXPECT_EQ(text(convert->GetLabel()), "Convert");

    EXPECT_EQ(panel("Load")->GetPosition(), wxPoint(12, 12));
    // One border of 12, a panel of 65, then 12 below it and 12 above the next one: the second
    // panel starts at 101.
    EXPECT_EQ(panel("Save")->GetPosition(), wxPoint(12, 12 + 65 + 24));
    // Each panel takes 12 + 65 + 12 = 89 with its borders, so the button row starts at 2 * 89 + 12
    // = 190.
    EXPECT_EQ(quit->GetPosition(), wxPoint(12, 2 * (12 + 65 + 12) + 12));
    EXPECT_EQ(convert->GetPosition().y, quit->GetPosition().y);
    // The right edges are compared, not the left ones, because the width of the button depends on
    // its label and font.
    EXPECT_EQ(convert->GetRect().GetRight(), panel("Save")->GetRect().GetRight()) << "ends where the panels end";
}

TEST_F(WindowTree, FrameKeepsTheSizeOfWhatItHolds) {
    // The frame has neither a resizable border nor a maximize box, so the user gets no handle to
    // change its size.
    EXPECT_EQ(frame()->GetWindowStyleFlag() & (wxRESIZE_BORDER | wxMAXIMIZE_BOX), 0);
    for (long style : {wxCAPTION, wxCLOSE_BOX, wxSYSTEM_MENU, wxMINIMIZE_BOX}) {
        EXPECT_TRUE(frame()->HasFlag(style)) << std::hex << style;
    }
    const wxSize column = panel("Main")->GetSizer()->GetMinSize();
    // The client area is exactly what the sizer needs, with no slack and nothing cut off.
    EXPECT_EQ(frame()->GetClientSize(), column);
    EXPECT_EQ(frame()->GetMinSize(), frame()->GetSize());
    // 604 is a panel of 580 with a border of 12 on each side.
    EXPECT_GE(column.x, 604) << "room for both panels and their borders";
}

TEST_F(WindowTree, WindowCarriesItsBuiltInIcon) {
    const wxIconBundle& icons = frame()->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 1u);
    const wxIcon icon = icons.GetIconByIndex(0);
    EXPECT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(48, 48));
}

// An `accelKey` of 0 marks an item that must have no accelerator; `accelFlags` is not looked at
// then.
struct MenuItemCase {
    int menu;
    size_t position;
    int id;
    const char* label;
    const char* help;
    int accelFlags;
    int accelKey;
};

void PrintTo(const MenuItemCase& c, std::ostream* os) { *os << c.label; }

class MenuItem : public WindowTest, public ::testing::WithParamInterface<MenuItemCase> {};

TEST_P(MenuItem, HasItsLabelHelpTextAndAccelerator) {
    const MenuItemCase& c = GetParam();
    wxMenu* menu = frame()->GetMenuBar()->GetMenu(c.menu);
    // Keeps the position within the menu before the item is fetched and dereferenced.
    ASSERT_LT(c.position, menu->GetMenuItemCount());
    const wxMenuItem* item = menu->FindItemByPosition(c.position);
    EXPECT_EQ(item->GetId(), c.id);
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    // GetItemLabel keeps the ampersand and the text after the tab, so the expected labels include
    // both.
    EXPECT_EQ(text(item->GetItemLabel()), c.label);
    EXPECT_EQ(text(item->GetHelp()), c.help);
    // GetAccel returns a newly allocated entry that the caller must delete, or null if the label
    // names no key.
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (c.accelKey == 0) {
        EXPECT_EQ(accel, nullptr);
        return;
    }
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetFlags(), c.accelFlags);
    EXPECT_EQ(accel->GetKeyCode(), c.accelKey);
}

// Positions count separators too: File has one at 5, which is why the table goes from 4 to 6.
// Menus are numbered 0 File, 1 View and 2 Help.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuItem,
    ::testing::Values(
        MenuItemCase{0, 0, ID_LOAD, "L&oad...\tCtrl+O", "Load DTED file", wxACCEL_CTRL, 'O'},
        MenuItemCase{0, 1, ID_SAVE, "&Name output cell...\tCtrl+S", "Choose the file the converted cell is written to",
                     wxACCEL_CTRL, 'S'},
        MenuItemCase{0, 2, ID_CONVERT, "&Convert\tReturn", "Convert DTED file", wxACCEL_NORMAL, WXK_RETURN},
        MenuItemCase{0, 6, ID_QUIT, "E&xit\tCtrl+Q", "Quit Harlune", wxACCEL_CTRL, 'Q'},
        MenuItemCase{0, 3, ID_CONVERT_FOLDER, "Convert &folder...", "Convert every DTED file in a folder", 0, 0},
        MenuItemCase{0, 4, ID_MAKE_CELLS, "&Make cells from elevation model...",
                     "Make DTED cells from elevation models such as SRTM or GeoTIFF files", 0, 0},
        MenuItemCase{1, 0, ID_PREVIEW, "&Preview\tCtrl+P", "Show the input and output cells", wxACCEL_CTRL, 'P'},
        MenuItemCase{1, 1, ID_CHECK_CELLS, "&Check cells...", "Check every cell of a folder or an archive", 0, 0},
        MenuItemCase{2, 0, ID_ABOUT, "About\tF1", "About Harlune", wxACCEL_NORMAL, WXK_F1}));

TEST_F(WindowTree, MenuBarHoldsFileViewThenHelp) {
    wxMenuBar* bar = frame()->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(text(bar->GetMenuLabel(0)), "&File");
    EXPECT_EQ(text(bar->GetMenuLabel(1)), "&View");
    EXPECT_EQ(text(bar->GetMenuLabel(2)), "&Help");
    // Compared as a whole, so the tear-off style must be the sole one set.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bar->GetMenu(i)->GetStyle(), wxMENU_TEAROFF);
    // Six commands and the separator at position 5.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 7u);
    EXPECT_TRUE(bar->GetMenu(0)->FindItemByPosition(5)->IsSeparator());
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 2u);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 1u);
}

}  // namespace
