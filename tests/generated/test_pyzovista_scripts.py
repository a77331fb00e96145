"""The Python module called as a user's script calls it: each script runs in a child
with a fresh, empty home, a working folder of its own and the module found through
PYTHONPATH alone, and writes its files with the other programs' defaults."""

import os
import sys
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from first_run import FirstRun  # noqa: E402


class ScriptTestCase(unittest.TestCase):
    def run_script(self, script, timeout=300):
        """Runs the script to its end and returns what it printed; a failure shows its output."""
        with FirstRun() as run:
            result = run.run(textwrap.dedent(script), timeout=timeout)
        self.assertIsNotNone(result.returncode, "the script did not end:\n" + result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout


class LiveFolderTest(ScriptTestCase):
    def test_a_live_folder_followed_into_a_created_project_gives_its_first_time_point(self):
        out = self.run_script("""
            import os, time
            import numpy, tifffile
            import pyzovista as zv

            os.makedirs("projects")
            os.makedirs("acquisition")
            project = zv.CreateProject(zv.path(os.path.abspath("projects")), "Live")
            project.SetLiveAcquisitionDirectory(os.path.abspath("acquisition"))
            project.SetLiveFilesPerImage(1)
            volume = (numpy.arange(8 * 20 * 24, dtype=numpy.uint32) * 31 % 65521).astype(numpy.uint16)
            volume = volume.reshape(8, 20, 24)
            tifffile.imwrite("acquisition/t000.tif", volume)

            builder = zv.LiveProjectBuilder(project, None)
            deadline = time.monotonic() + 120
            while project.GetFrameCount() < 1 or builder.GetLastFrameSeconds() < 0:
                assert time.monotonic() < deadline, (project.GetFrameCount(), builder.GetLastFrameSeconds(),
                                                     project.GetStatus())
                builder.Update()
                time.sleep(0.05)
            assert project.GetStatus() == zv.PS_VALID, project.GetStatus()
            del builder
            project.Close()

            reopened = zv.OpenProject(zv.path(os.path.abspath("projects/Live")))
            assert reopened.GetStatus() == zv.PS_VALID, reopened.GetStatus()
            assert reopened.GetFrameCount() == 1, reopened.GetFrameCount()
            assert reopened.GetDataType() == zv.UINT16
            block = zv.GetCustomBlock(reopened, 0, reopened.GetPyramidHeight(), zv.vec3(0, 0, 0), zv.vec3(24, 20, 8),
                                      True)
            numpy.testing.assert_array_equal(zv.GetRasterAsNumpyArray(block), volume)
            reopened.Close()
            print("first time point read back")
            """)
        self.assertIn("first time point read back", out)


if __name__ == "__main__":
    unittest.main()
