#!/usr/bin/python3
"""bench/guard.py's reading and rewriting of RESULTS.md: a section's figures are
replaced where they stand, a section without a table gets one at its end, and the
other sections stay as they were."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import guard  # noqa: E402

RESULTS = """# Figures

## stored

- run: first --fast
- machine: old machine (2020-01-01)

| figure | ratio | better |
| --- | --- | --- |
| stored.speed | 1.000 | higher |
| stored.gone | 2.000 | lower |

## fresh

Prose about the section.

- run: second

## last

- run: third
"""


class Update(unittest.TestCase):
    def test_replaces_a_table_and_adds_one_where_none_was(self):
        text = guard.update(RESULTS, "stored", {"stored.speed": (1.5, "higher")}, "here")
        text = guard.update(text, "fresh", {"fresh.seconds": (0.25, "lower")}, "here")
        text = guard.update(text, "last", {"last.ratio": (3.0, "higher")}, "here")
        sections = guard.parse_results(text)
        self.assertEqual(sections["stored"], {"runs": ["first --fast"], "figures": {"stored.speed": (1.5, "higher")}})
        self.assertEqual(sections["fresh"], {"runs": ["second"], "figures": {"fresh.seconds": (0.25, "lower")}})
        self.assertEqual(sections["last"], {"runs": ["third"], "figures": {"last.ratio": (3.0, "higher")}})
        self.assertIn("Prose about the section.\n\n- run: second\n- machine: here (", text)
        self.assertEqual(text.count("- machine: "), 3)
        self.assertNotIn("old machine", text)
        self.assertNotIn("\n\n\n", text)
        # Updating again changes the figures only.
        again = guard.update(text, "fresh", {"fresh.seconds": (0.5, "lower")}, "here")
        self.assertEqual(again, text.replace("| fresh.seconds | 0.250 |", "| fresh.seconds | 0.500 |"))

    def test_a_section_that_is_not_there_is_refused(self):
        with self.assertRaises(SystemExit):
            guard.update(RESULTS, "missing", {"x": (1.0, "lower")}, "here")


if __name__ == "__main__":
    unittest.main()
