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


class BlockReadTest(ScriptTestCase):
    def test_imaris_and_mouselight_projects_read_the_same_voxels_with_either_flag(self):
        out = self.run_script("""
            import json, os
            import h5py, numpy
            import pyzovista as zv

            def read(project, level, offset, size, synchronous):
                block = zv.GetCustomBlock(project, 0, level, zv.vec3(*offset), zv.vec3(*size), synchronous)
                return zv.GetRasterAsNumpyArray(block)

            # An Imaris file of 64 cubed voxels with its half-resolution level, as h5py writes it.
            volume = (numpy.arange(64 ** 3, dtype=numpy.uint32) * 2003 % 251 + 1).astype(numpy.uint8)
            volume = volume.reshape(64, 64, 64)
            with h5py.File("cells.ims", "w") as f:
                f["DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data"] = volume
                f["DataSet/ResolutionLevel 1/TimePoint 0/Channel 0/Data"] = volume[::2, ::2, ::2]
                image = f.create_group("DataSetInfo/Image")
                for key, value in (("X", 64), ("Y", 64), ("Z", 64), ("ExtMin0", 0), ("ExtMin1", 0), ("ExtMin2", 0),
                                   ("ExtMax0", 64), ("ExtMax1", 64), ("ExtMax2", 64), ("Unit", "um")):
                    image.attrs[key] = numpy.frombuffer(str(value).encode(), dtype="S1")
            imaris = zv.OpenProject(zv.path(os.path.abspath("cells.ims")))
            assert imaris.GetStatus() == zv.PS_VALID, imaris.GetStatus()
            level = imaris.GetPyramidHeight()
            for offset, size in (((0, 0, 0), (64, 64, 64)), ((5, 6, 7), (20, 10, 30))):
                expected = volume[offset[2]:offset[2] + size[2], offset[1]:offset[1] + size[1],
                                  offset[0]:offset[0] + size[0]]
                for synchronous in (True, False):
                    numpy.testing.assert_array_equal(read(imaris, level, offset, size, synchronous), expected,
                                                     "Imaris, synchronous %s, box at %s" % (synchronous, offset))
            imaris.Close()
            print("imaris read")

            # A MouseLight tree of two levels: eight 8 x 4 x 2 leaves under their root.
            whole = (numpy.arange(4 * 8 * 16, dtype=numpy.uint16) * 7 + 3).reshape(4, 8, 16)
            os.makedirs("tree")
            zv.GetRasterFromNumpyArray(whole[::2, ::2, ::2].copy()).Export("tree/default.0.tif.raw")
            for index in range(8):
                x, y, z = index & 1, (index >> 1) & 1, (index >> 2) & 1
                leaf = whole[2 * z:2 * z + 2, 4 * y:4 * y + 4, 8 * x:8 * x + 8].copy()
                os.makedirs("tree/%d" % (index + 1))
                zv.GetRasterFromNumpyArray(leaf).Export("tree/%d/default.0.tif.raw" % (index + 1))
            with open("tree/tree.json", "w") as file:
                json.dump({"voxelsize_used_um": [1, 1, 1], "levels": 1, "block_filename": "default.0.tif.raw"}, file)
            tree = zv.OpenMouselight(zv.path(os.path.abspath("tree/tree.json")))
            assert tree.GetStatus() == zv.PS_VALID, tree.GetStatus()
            for synchronous in (True, False):
                numpy.testing.assert_array_equal(read(tree, 1, (0, 0, 0), (16, 8, 4), synchronous), whole,
                                                 "MouseLight, synchronous %s" % synchronous)
            tree.Close()
            print("mouselight read")
            """)
        self.assertIn("imaris read", out)
        self.assertIn("mouselight read", out)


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
