#!/usr/bin/python3
"""The shader variant generator on small scheme files: the variants it names, in
the engine's look-up order and under the render's rules, what it writes, and
its refusals."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
GENERATOR = HERE / "generate.py"

# X needs Y; Z's second rule replaces its first, so Z excludes X but not Y.
SCHEMES = """<?xml version="1.0" encoding="utf-8"?>
<RenderSchemes>
  <global_option name="G" defines="g"/>
  <render name="R" fshader="Surface" vshader="DVR">
    <defaultDefines list=""/>
    <option name="X" defines="x"/>
    <option name="Y" defines="y"/>
    <option name="Z" defines="z"/>
    <option_rule condition="X"><active name="Y"/></option_rule>
    <option_rule condition="Z"><inactive name="Y"/></option_rule>
    <option_rule condition="Z"><inactive name="X"/></option_rule>
  </render>
  <render name="S" fshader="Slice" vshader="DVR">
    <defaultDefines list="-d"/>
  </render>
</RenderSchemes>
"""


def Run(*arguments):
    return subprocess.run([sys.executable, str(GENERATOR), *arguments], capture_output=True, text=True)


class GenerateTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def Schemes(self, text):
        path = self.root / "schemes.xml"
        path.write_text(text)
        return str(path)

    def test_lists_the_allowed_combinations_latest_option_first(self):
        result = Run("--list", self.Schemes(SCHEMES))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split(), [
            "Surface.fs", "Surface-y.fs", "Surface-y-x.fs", "Surface-z.fs", "Surface-z-y.fs",
            "Surface-g.fs", "Surface-g-y.fs", "Surface-g-y-x.fs", "Surface-g-z.fs", "Surface-g-z-y.fs",
            "Slice-d.fs", "Slice-d-g.fs"])

    def test_writes_each_variant_and_drops_stale_ones(self):
        out = self.root / "DVR"
        out.mkdir()
        (out / "Surface-x.fs").write_text("stale")
        (out / "DVR.vs").write_text("kept")
        result = Run(self.Schemes(SCHEMES), str(out))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(list(out.glob("*.fs"))), 12)
        self.assertFalse((out / "Surface-x.fs").exists())
        self.assertEqual((out / "DVR.vs").read_text(), "kept")

        text = (out / "Surface-g-y-x.fs").read_text()
        head = ('#version 450 compatibility\n#define MODE_SURFACE\n#define G\n#define Y\n#define X\n'
                '// One option combination of the "R" render mode.')
        self.assertTrue(text.startswith(head), text[:300])
        interface = (HERE / "uniforms" / "Surface.glsl").read_text()
        body = (HERE / "RayCast.glsl").read_text()
        self.assertIn(interface + "out vec4 o_color;\n" + body, text)
        self.assertTrue(text.endswith(body))
        self.assertTrue((out / "Slice-d.fs").read_text().startswith(
            "#version 450 compatibility\n#define MODE_SLICE\n//"))

        # A second run over its own output gives the same files.
        again = Run(self.Schemes(SCHEMES), str(out))
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual((out / "Surface-g-y-x.fs").read_text(), text)

    def test_refuses_schemes_it_cannot_turn_into_files(self):
        cases = [
            ("malformed", "<RenderSchemes><render", "cannot read the scheme file"),
            ("no fshader", '<RenderSchemes><render name="R"/></RenderSchemes>', "without a fshader"),
            # Nothing is written, not even the renders before the one that fails.
            ("no interface",
             '<RenderSchemes><render name="A" fshader="Slice"/><render name="R" fshader="Nothing"/></RenderSchemes>',
             "has no uniform interface"),
            ("same file twice",
             '<RenderSchemes><render name="A" fshader="Slice"/><render name="B" fshader="Slice"/></RenderSchemes>',
             "share the file Slice.fs"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                out = self.root / name
                result = Run(self.Schemes(text), str(out))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertFalse(out.exists() and any(out.glob("*.fs")))


if __name__ == "__main__":
    unittest.main()
