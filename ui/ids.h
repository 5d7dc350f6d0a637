// Command ids of the main window's menu items, buttons and path fields.
#pragma once

enum {
    ID_LOAD = 6000,  // File > Load, and the "..." button of both panels
    ID_SAVE = 6001,  // File > Name output cell..., and the path field of both panels
    ID_CONVERT = 6002,
    ID_QUIT = 6003,
    ID_ABOUT = 6004,
    ID_CONVERT_BUTTON = 6005,
    ID_QUIT_BUTTON = 6006,
    ID_PREVIEW = 6007,
    // Kept apart from the numbers above, which are fixed, so that other
    // menus can add theirs in between.
    ID_CONVERT_FOLDER = 6010,
    ID_MAKE_CELLS = 6011,
    ID_CHECK_CELLS = 6012,
};
