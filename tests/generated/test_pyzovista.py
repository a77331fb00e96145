"""The Python module over the engine: open, convert, reopen and read back."""

import ctypes
import os
import shutil
import tempfile
import time
import unittest

import numpy
import tifffile

import _pyzovista
import pyzovista as zv


def raster_bytes(raster):
    """The raster's voxels as bytes, copied out of the engine's buffer."""
    return ctypes.string_at(int(raster.GetData()), raster.GetDataSize())


class EngineTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pyzovista-")
        # The engine resolves its folders from the environment on every call.
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"):
            os.environ[name] = os.path.join(self.folder, name.lower())
            os.makedirs(os.environ[name], exist_ok=True)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class ConversionTest(EngineTestCase):
    def test_tiff_converts_into_a_project_that_reads_back_equal(self):
        # 40 x 36 x 10 voxels of 16 bits: rows of 80 bytes, so the engine's
        # padded rows are the file's rows.
        volume = (numpy.arange(10 * 36 * 40, dtype=numpy.uint32) * 7919 % 65521).astype(numpy.uint16)
        volume = volume.reshape(10, 36, 40)
        path = os.path.join(self.folder, "stack.tif")
        tifffile.imwrite(path, volume, photometric="minisblack")

        reader = zv.OpenTIFF(path)
        self.assertTrue(reader.Valid())
        size = reader.GetSize()
        self.assertEqual((size.x, size.y, size.z), (40, 36, 10))
        self.assertEqual(reader.GetDataType(), zv.UINT16)

        out = os.path.join(self.folder, "projects")
        os.makedirs(out)
        project = zv.CreateProject(zv.path(out), "Stack")
        self.assertFalse(project.IsEmpty())
        driver = zv.ConversionDriver()
        driver.SetInput(reader)
        driver.SetOutput(project)
        driver.StartAsynchronous()
        seen = []
        deadline = time.monotonic() + 120
        while True:
            percentage = driver.GetPercentage()
            seen.append(percentage)
            if percentage >= 100.0:
                break
            self.assertLess(time.monotonic(), deadline, "the conversion does not finish")
            time.sleep(0.005)
        self.assertEqual(seen, sorted(seen), "progress went backwards")
        self.assertEqual(project.GetStatus(), zv.PS_CONVERSION_DONE)
        del driver
        project.Close()

        reopened = zv.OpenProject(zv.path(os.path.join(out, "Stack")))
        self.assertEqual(reopened.GetStatus(), zv.PS_VALID)
        self.assertEqual(reopened.GetProjectName(), "Stack")
        self.assertEqual(reopened.GetDataType(), zv.UINT16)
        self.assertEqual(reopened.GetChannelCount(), zv.SingleChannel)
        self.assertEqual(reopened.GetFrameCount(), 1)

        block = zv.GetCustomBlock(reopened, 0, 0, zv.vec3(0, 0, 0), zv.vec3(40, 36, 10), True)
        self.assertTrue(block.Valid())
        self.assertEqual(block.GetDataType(), zv.Raster.R16)
        read = numpy.frombuffer(raster_bytes(block), dtype=numpy.uint16).reshape(10, 36, 40)
        numpy.testing.assert_array_equal(read, volume)
        reopened.Close()

    def test_flat_functions_of_the_extension_module(self):
        # The extension module itself carries the operations as Class_Operation.
        for name in ("new_ConversionDriver", "ConversionDriver_StartAsynchronous", "Project_GetStatus",
                     "Raster_GetSize", "OpenTIFF", "OpenDICOMs", "Combine2", "ConfigManager_GetIntVariable",
                     "GetBuildNumber", "str2ip", "WildCmp", "WildDigit"):
            self.assertTrue(hasattr(_pyzovista, name), name)
        self.assertEqual(_pyzovista.GetBuildNumber(), -1)


class ErrorTest(EngineTestCase):
    def test_reader_errors_raise_python_exceptions(self):
        missing = os.path.join(self.folder, "missing.tif")
        damaged = os.path.join(self.folder, "damaged.tif")
        with open(damaged, "wb") as file:
            file.write(b"II*\x00" + b"\xff" * 60)
        for path in (missing, damaged):
            with self.subTest(path=path):
                with self.assertRaises(RuntimeError):
                    zv.OpenTIFF(path)

    def test_missing_arguments_raise_instead_of_crashing(self):
        calls = (
            lambda: zv.ConfigManager.GetIntVariable(None),
            lambda: zv.WildCmp(None, "*"),
            lambda: zv.OpenTIFF(None),
            lambda: zv.GetCustomBlock(None, 0, 0, zv.vec3(0, 0, 0), zv.vec3(1, 1, 1)),
            lambda: zv.GetCustomBlock(zv.Project(), 0, 0, None, zv.vec3(1, 1, 1)),
        )
        for index, call in enumerate(calls):
            with self.subTest(call=index):
                with self.assertRaises((TypeError, ValueError)):
                    call()

    def test_decorators_stack_over_readers(self):
        volume = numpy.arange(8 * 4 * 3, dtype=numpy.uint8).reshape(3, 4, 8)
        path = os.path.join(self.folder, "small.tif")
        tifffile.imwrite(path, volume, photometric="minisblack")
        reader = zv.OpenTIFF(path)
        combined = zv.Combine2(reader, zv.Invert(reader))
        self.assertEqual(combined.GetChannelsCount(), zv.TwoChannels)
        # TIFF data is read in whole planes.
        raster = combined.ReadBlock(zv.ivec3(0, 0, 1), zv.ivec3(8, 4, 1), 0)
        voxels = numpy.frombuffer(raster_bytes(raster), dtype=numpy.uint8).reshape(4, 8, 2)
        numpy.testing.assert_array_equal(voxels[..., 0], volume[1])
        numpy.testing.assert_array_equal(voxels[..., 1], 255 - volume[1])
        self.assertFalse(zv.Invert(zv.DataProvider()).Valid())


if __name__ == "__main__":
    unittest.main()
