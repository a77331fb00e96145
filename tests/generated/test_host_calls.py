"""Exports called the way a new user's script calls them, each from a child with an
empty home, a working folder of its own and the module found through PYTHONPATH
alone: the settings a fresh profile reads, the functions with output arguments, the
grids the octree driver hands out, a closed project, the Imaris flag of a project
file and the arrays of multi-channel rasters. Each script prints one JSON line.
"""

import json
import os
import sys
import textwrap
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from first_run import FirstRun  # noqa: E402

SHIPPED_DEFAULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                                "DefaultVarConfig.xml")

PRELUDE = """
import json, os, sys, time
import numpy, tifffile
import pyzovista as zv

def convert(name, volume):
    tifffile.imwrite(name + ".tif", volume, photometric="minisblack")
    project = zv.CreateProject(zv.path(os.getcwd()), name)
    driver = zv.ConversionDriver()
    driver.SetInput(zv.OpenTIFF(name + ".tif"))
    driver.SetOutput(project)
    driver.Start()
    assert not driver.HasFailed(), driver.GetFailureReason()
    del driver
    project.Close()
    return os.path.join(os.getcwd(), name)

result = {}
"""


class HostCallTestCase(unittest.TestCase):
    def run_child(self, body, env=None, timeout=180):
        """Runs the script; its JSON result and its standard error."""
        with FirstRun() as run:
            done = run.run(PRELUDE + textwrap.dedent(body) + "\nprint(json.dumps(result))\n", env=env,
                           timeout=timeout)
        self.assertIsNotNone(done.returncode, "the script did not end:\n" + done.stderr[-4000:])
        self.assertEqual(done.returncode, 0, done.stdout[-2000:] + done.stderr[-4000:])
        return json.loads(done.stdout.strip().splitlines()[-1]), done.stderr


class SettingsTest(HostCallTestCase):
    def test_a_fresh_profile_reads_the_shipped_settings_and_reading_writes_no_file(self):
        shipped = {element.get("name"): element.get("value")
                   for element in ElementTree.parse(SHIPPED_DEFAULTS).getroot().iter("string")}
        result, _ = self.run_child("""
            names = ("elastixProgram", "swcTypes", "aeTitle")
            config = os.path.join(os.environ["HOME"], ".local", "share", "Zovista", "config.xml")
            result["read"] = {name: zv.ConfigManager.GetStringVariable(name) for name in names}
            result["file after reads"] = os.path.exists(config)
            zv.ConfigManager.Init()
            zv.ConfigManager.LoadConfig()
            result["after a load"] = {name: zv.ConfigManager.GetStringVariable(name) for name in names}
            """)
        expected = {name: shipped[name] for name in ("elastixProgram", "swcTypes", "aeTitle")}
        self.assertEqual(expected["elastixProgram"], "elastix")
        self.assertEqual(result, {"read": expected, "file after reads": False, "after a load": expected})

    def test_reads_leave_a_hand_written_file_as_it_is_and_a_save_changes_only_its_value(self):
        result, _ = self.run_child("""
            folder = os.path.join(os.environ["HOME"], ".local", "share", "Zovista")
            os.makedirs(folder)
            config = os.path.join(folder, "config.xml")
            text = ("<?xml version='1.0' encoding='UTF-8'?>\\n"
                    "<!-- written by hand -->\\n"
                    "<config>\\n"
                    "    <int name='skyboxID' value='03'/>   <!-- the blue one -->\\n"
                    "    <bool name='MSAA' value='true'/>\\n"
                    "    <bool name='FXAA' value='yes'/>\\n"
                    "    <float name='mcDepth' value='1e400'/>\\n"
                    "    <string name='avatarName' value='Ada'/>\\n"
                    "</config>\\n")
            with open(config, "w") as file:
                file.write(text)
            zv.ConfigManager.GetStringVariable("zzz")
            result["skyboxID"] = zv.ConfigManager.GetIntVariable("skyboxID")
            zv.ConfigManager.GetBoolVariable("MSAA")
            zv.ConfigManager.GetFloatVariable("mcDepth")
            zv.ConfigManager.LoadConfig()
            zv.ConfigManager.GetStringVariable("zzz")
            with open(config) as file:
                result["unchanged after reads"] = file.read() == text

            zv.ConfigManager.SetStringVariable("avatarName", "Grace")
            zv.ConfigManager.SaveConfig()
            with open(config) as file:
                saved = file.read()
            head = text[:text.index("</config>")].replace("'Ada'", "'Grace'")
            result["only the value changed"] = saved.startswith(head)
            result["the rest follows"] = saved.endswith("</config>\\n")
            """)
        self.assertEqual(result, {"skyboxID": 3, "unchanged after reads": True, "only the value changed": True,
                                  "the rest follows": True})


class OutputArgumentsTest(HostCallTestCase):
    def test_functions_with_output_arguments_take_the_inputs_and_give_the_outputs(self):
        result, _ = self.run_child("""
            result["WildCmp"] = [zv.WildCmp("xaby", "x*y", 0), zv.WildCmp("xaby", "x*y"), zv.WildCmp("ac", "a?c", 0),
                                 zv.WildCmp("xay", "x*y*", 1), zv.WildCmp("x\u00e9y", "x*y", 0)]
            result["WildDigit"] = [zv.WildDigit("frame12.tif", "frame*.tif", 0), zv.WildDigit("frameA.tif", "frame*.tif", 0)]
            result["str2ip"] = [zv.str2ip("10.0.0.1"), zv.str2ip("256.1.2.3"), zv.str2ip("1.2.3")]
            table = zv.FillTable(8, {}, 0, 0, zv.ivec3(0, 0, 0), 2)
            result["FillTable"] = {str(node): list(table[node]) for node in (0, 1, 4, 8)}
            result["FillTable entries"] = sorted(table.keys())
            held = zv.NodeTable()
            result["NodeTable filled in place"] = [zv.FillTable(8, held, 0, 0, zv.ivec3(0, 0, 0), 1) is held, len(held)]
            # A record's typed reads give their value back.
            record = zv.FileHandle(zv.MemoryFileAppenable(), zv.path(""))
            record.WriteInt(-7)
            record.WriteInt(5)
            record.WriteString("seven")
            record.WriteDouble(0.25)
            record.Seek(0)
            result["reads"] = [record.ReadInt(), record.ReadString(), record.ReadDouble()]
            """)
        self.assertEqual(result["WildCmp"], [[True, "ab"], True, [False, None], [True, ""], [True, "\u00e9"]])
        self.assertEqual(result["WildDigit"], [[True, "12"], [False, ""]])
        self.assertEqual(result["str2ip"], [[167772161, "1"], [0x00010203, "3"], [0x01020303, "3"]])
        self.assertEqual(result["FillTable"], {"0": [0, 0, 0, 0], "1": [0, 0, 0, 1], "4": [1, 1, 0, 1],
                                               "8": [1, 1, 1, 1]})
        self.assertEqual(result["FillTable entries"], list(range(9)))
        self.assertEqual(result["NodeTable filled in place"], [True, 1])
        self.assertEqual(result["reads"], [[True, -7], [True, "seven"], [True, 0.25]])


class GridsTest(HostCallTestCase):
    @unittest.skipUnless(os.environ.get("DISPLAY"), "grids need the engine's window")
    def test_grids_are_the_hosts_and_thousands_of_calls_leak_nothing(self):
        # The sanitizer's quarantine holds freed memory for a while; without it the
        # resident size shows what stays.
        env = {"ASAN_OPTIONS": os.environ["ASAN_OPTIONS"] + ":quarantine_size_mb=0"} \
            if "ASAN_OPTIONS" in os.environ else None
        result, err = self.run_child("""
            driver = zv.ExecutionDriver()
            result["started"] = driver.Initialize(False)
            project = zv.OpenProject(zv.path(convert("Grids", numpy.zeros((32, 32, 32), dtype=numpy.uint16))))
            renderer = zv.DenseVoxelRenderer()
            renderer.Init(64, 64)
            octree = zv.OctreeDriver()
            result["bound"] = octree.Init(project, None, None, renderer, None, False)
            grid = octree.GetMaskBlockFromFile(0)
            result["block"] = [list(grid.GetSize()), grid.GetTextureID() > 0, grid.IsLoaded()]
            mask = renderer.GetOverlapMaskGrid()
            result["overlap mask"] = mask.GetTextureID() > 0

            def resident_kib():
                with open("/proc/self/statm") as file:
                    return int(file.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024

            def calls(count):
                for _ in range(count):
                    octree.GetMaskBlockFromFile(0)
                    octree.GetMaskOctreeVoxelGrid(0)
                    renderer.GetOverlapMaskGrid()

            calls(300)
            before = resident_kib()
            calls(3000)
            result["grown KiB"] = resident_kib() - before
            del grid, mask, octree, renderer
            project.Close()
            driver.Terminate()
            """, env=env, timeout=600)
        self.assertNotIn("memory leak", err)
        grown = result.pop("grown KiB")
        self.assertLess(grown, 2048, "resident memory grew by %d KiB over 9000 calls" % grown)
        self.assertEqual(result, {"started": 0, "bound": True, "block": [[4, 4, 4], True, False],
                                  "overlap mask": True})


class ClosedProjectTest(HostCallTestCase):
    def test_calls_on_a_closed_project_fail_its_assertion_and_give_empty_values(self):
        result, _ = self.run_child("""
            class Boxes(zv.IHostMessageBoxProvider):
                def __init__(self):
                    super().__init__()
                    self.texts = []
                def ShowMessageBox(self, text, caption, buttons, icon, labels):
                    self.texts.append(text.splitlines()[0])
                    return zv.IHostMessageBoxProvider.AnswerCancel  # Continue

            project = zv.OpenProject(zv.path(convert("Closed", numpy.ones((4, 16, 16), dtype=numpy.uint16))))
            result["open"] = project.GetStatus() == zv.PS_VALID
            project.Close()
            boxes = Boxes()
            zv.SetHostMessageBoxProvider(boxes)
            result["status"] = project.GetStatus() == zv.PS_INVALID
            result["frames"] = project.GetFrameCount()
            result["name"] = project.GetProjectName()
            block = zv.GetCustomBlock(project, 0, 0, zv.vec3(0, 0, 0), zv.vec3(16, 16, 4), True)
            result["block"] = [block.Valid(), block.GetDataSize()]
            result["asserted"] = boxes.texts
            zv.SetHostMessageBoxProvider(None)
            result["next line"] = True
            """)
        self.assertEqual(result, {"open": True, "status": True, "frames": 0, "name": "", "block": [False, 0],
                                  "asserted": ["Project::GetStatus on a closed project",
                                               "Project::GetFrameCount on a closed project",
                                               "Project::GetProjectName on a closed project",
                                               "GetCustomBlock on a closed project"],
                                  "next line": True})


class ImarisFlagTest(HostCallTestCase):
    def test_the_second_form_tells_an_imaris_project_from_a_standard_one(self):
        result, _ = self.run_child("""
            import h5py
            standard = convert("Standard", numpy.ones((4, 16, 16), dtype=numpy.uint16))
            volume = numpy.ones((16, 16, 16), dtype=numpy.uint8)
            with h5py.File("cells.ims", "w") as f:
                f["DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data"] = volume
                image = f.create_group("DataSetInfo/Image")
                for key, value in (("X", 16), ("Y", 16), ("Z", 16), ("ExtMin0", 0), ("ExtMin1", 0), ("ExtMin2", 0),
                                   ("ExtMax0", 16), ("ExtMax1", 16), ("ExtMax2", 16), ("Unit", "um")):
                    image.attrs[key] = numpy.frombuffer(str(value).encode(), dtype="S1")
            paths = {"standard": standard, "standard block file": os.path.join(standard, "Standard.zvg"),
                     "imaris": os.path.abspath("cells.ims"), "missing": os.path.abspath("nothing.zvg")}
            result["second form"] = {what: list(zv.IsAProjectFile(zv.path(path), False)) for what, path in paths.items()}
            result["first form"] = {what: zv.IsAProjectFile(zv.path(path)) for what, path in paths.items()}
            """)
        self.assertEqual(result["second form"], {"standard": [True, False], "standard block file": [True, False],
                                                 "imaris": [True, True], "missing": [False, False]})
        self.assertEqual(result["first form"], {"standard": True, "standard block file": True, "imaris": True,
                                                "missing": False})


class ChannelAxisTest(HostCallTestCase):
    def test_a_multi_channel_raster_needs_the_channel_axis(self):
        result, _ = self.run_child("""
            interleaved = numpy.zeros((1, 1, 4, 2), dtype=numpy.uint8)
            interleaved[0, 0, :, 0] = [1, 2, 3, 4]
            interleaved[0, 0, :, 1] = [10, 20, 30, 40]
            raster = zv.GetRasterFromNumpyArray(interleaved)
            try:
                zv.GetRasterAsNumpyArray(raster)
                result["without the axis"] = "taken"
            except ValueError as error:
                result["without the axis"] = str(error)
            result["with the axis"] = zv.GetRasterAsNumpyArray(raster, True).tolist()
            single = zv.GetRasterFromNumpyArray(numpy.arange(24, dtype=numpy.uint16).reshape(2, 3, 4))
            result["single channel"] = zv.GetRasterAsNumpyArray(single).tolist()
            """)
        self.assertRegex(result["without the axis"], r"^the raster has 2 channels: ")
        self.assertEqual(result["with the axis"], [[[[1, 10], [2, 20], [3, 30], [4, 40]]]])
        self.assertEqual(result["single channel"], [[[0, 1, 2, 3], [4, 5, 6, 7], [8, 9, 10, 11]],
                                                    [[12, 13, 14, 15], [16, 17, 18, 19], [20, 21, 22, 23]]])


if __name__ == "__main__":
    unittest.main()
