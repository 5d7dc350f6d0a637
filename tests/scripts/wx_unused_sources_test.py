#!/usr/bin/env python3
"""Which wxWidgets sources scripts/wx_unused_sources.py may leave out: only
one whose every line of code is inside one block, asked with the headers
included before it. A source wrongly left out fails the Windows link; one
wrongly kept only costs time, so every doubt keeps the source."""
import os
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from wx_unused_sources import whole_file_condition  # noqa: E402

PRECOMP = '#include "wx/wxprec.h"\n#ifndef WX_PRECOMP\n    #include "wx/app.h"\n#endif\n'

CASES = [
    ("one guarded feature", PRECOMP + '#include "wx/foo.h"\n#if wxUSE_FOO\nint f() { return 1; }\n#endif // wxUSE_FOO\n',
     ("wxUSE_FOO", ['"wx/wxprec.h"', '"wx/foo.h"'])),
    ("#ifdef", PRECOMP + "#ifdef wxHAS_NATIVE_FOO\nint f();\n#endif\n", ("defined(wxHAS_NATIVE_FOO)", ['"wx/wxprec.h"'])),
    ("#ifndef", PRECOMP + "#ifndef __WXUNIVERSAL__\nint f();\n#endif\n", ("!defined(__WXUNIVERSAL__)", ['"wx/wxprec.h"'])),
    ("condition over two lines", PRECOMP + "#if wxUSE_A && \\\n    wxUSE_B\nint f();\n#endif\n",
     ("wxUSE_A &&     wxUSE_B", ['"wx/wxprec.h"'])),
    ("nested blocks and comments", PRECOMP + "/* #else\n int g; */\n#if wxUSE_FOO\n#if X\nint a;\n#elif Y\nint b;\n"
     "#else\nint c;\n#endif\n#endif // trailing\n/* done */\n", ("wxUSE_FOO", ['"wx/wxprec.h"'])),
    ("no guard at all", PRECOMP + "int f() { return 1; }\n", None),
    ("code before the guard", PRECOMP + "static int counter;\n#if wxUSE_FOO\nint f();\n#endif\n", None),
    ("code after the guard", PRECOMP + "#if wxUSE_FOO\nint f();\n#endif\nint g();\n", None),
    ("an #else with code", PRECOMP + "#if wxUSE_FOO\nint f();\n#else\nint g();\n#endif\n", None),
    ("an #elif", PRECOMP + "#if wxUSE_FOO\nint f();\n#elif wxUSE_BAR\nint g();\n#endif\n", None),
    ("a definition before the guard", PRECOMP + "#define wxUSE_FOO 1\n#if wxUSE_FOO\nint f();\n#endif\n", None),
    ("two blocks of code", PRECOMP + "#if wxUSE_FOO\nint f();\n#endif\n#if wxUSE_BAR\nint g();\n#endif\n", None),
    ("an include after the guard", PRECOMP + "#if wxUSE_FOO\nint f();\n#endif\n#include \"wx/bar.h\"\n", None),
    ("unbalanced", PRECOMP + "#if wxUSE_FOO\nint f();\n", None),
]


class WholeFileCondition(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text, expected in CASES:
                with self.subTest(name):
                    source = Path(folder) / "source.cpp"
                    source.write_text(text)
                    self.assertEqual(whole_file_condition(source), expected)


if __name__ == "__main__":
    unittest.main()
