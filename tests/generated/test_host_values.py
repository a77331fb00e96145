"""The Python module with the values a script really has, run as a new user runs it.

Each test starts a script in a child with an empty home, a working folder of its
own and the module found through PYTHONPATH alone; the script prints one JSON line.
"""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from first_run import FirstRun  # noqa: E402

# What every script starts with: a 16-bit volume converted into a project of the
# working folder, and a way to read a box of a project back as numpy.
PRELUDE = """
import json, os, sys, threading, time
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

def read(project, offset, size):
    block = zv.GetCustomBlock(project, 0, 0, zv.vec3(*offset), zv.vec3(*size), True)
    return numpy.frombuffer(block.GetData(), dtype=numpy.uint16).reshape(size[2], size[1], size[0])

result = {}
"""


class HostValuesTestCase(unittest.TestCase):
    def run_script(self, body, timeout=180):
        with FirstRun() as run:
            done = run.run(PRELUDE + body + "\nprint(json.dumps(result))\n", timeout=timeout)
        self.assertIsNotNone(done.returncode, "the script did not end:\n" + done.stderr[-4000:])
        self.assertEqual(done.returncode, 0, done.stderr[-4000:])
        return json.loads(done.stdout.strip().splitlines()[-1])


class KeyTest(HostValuesTestCase):
    def test_a_project_sealed_with_any_key_bytes_opens_with_those_bytes(self):
        result = self.run_script("""
key = bytes(range(100, 132))
folder = os.path.join(os.environ["HOME"], ".local", "state", "Zovista")
os.makedirs(folder)
descriptor = os.open(os.path.join(folder, "encryptionKey.txt"), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
os.write(descriptor, key)
os.close(descriptor)
volume = (numpy.arange(4 * 16 * 16, dtype=numpy.uint32) * 7919 % 65521).astype(numpy.uint16).reshape(4, 16, 16)
sealed = convert("Sealed", volume)
result["valid key file"] = zv.IsCustomKeyFileValid()
result["sealed"] = zv.SignWithCustomKey(zv.path(sealed))
for form, value in (("bytes", key), ("bytearray", bytearray(key)), ("memoryview", memoryview(key))):
    project = zv.OpenProjectWithKey(zv.path(sealed), value)
    result[form] = [project.GetStatus() == zv.PS_VALID, bool((read(project, (0, 0, 0), (16, 16, 4)) == volume).all())]
    project.Close()
for form, value in (("number", 5), ("none", None)):
    try:
        zv.OpenProjectWithKey(zv.path(sealed), value)
        result[form] = "taken"
    except TypeError:
        result[form] = "refused"
# The presentation library's key takes the same bytes.
library = zv.PresentationLibrary()
library.SetEncryptionKey(key)
result["presentation key"] = library.GetEncryptionKey().encode("utf-8", "surrogateescape") == key
""")
        self.assertEqual(result, {"valid key file": True, "sealed": True, "bytes": [True, True],
                                  "bytearray": [True, True], "memoryview": [True, True], "number": "refused",
                                  "none": "refused", "presentation key": True})


class MatrixAndVectorTest(HostValuesTestCase):
    def test_a_matrix_is_made_from_numbers_and_read_back(self):
        result = self.run_script("""
translation = [[1, 0, 0, 5], [0, 1, 0, 6], [0, 0, 1, 7], [0, 0, 0, 1]]
flat = [value for row in translation for value in row]
result["identity"] = zv.mat4().values() == tuple(numpy.eye(4).flatten())
result["numbers"] = zv.mat4(*flat).values() == tuple(flat)
result["numpy"] = zv.mat4(numpy.array(translation, dtype=numpy.float64)).values() == tuple(flat)
result["rows"] = zv.mat4(translation).values() == tuple(flat)
result["as numpy"] = numpy.array(zv.mat4(*flat)).tolist() == translation
matrix = zv.mat4()
matrix.Set(1, 3, 6.0)
result["element"] = [matrix.Get(1, 3), matrix.Get(3, 1)]
refused = []
for bad in ((1, 2, 3), ([1, 2], [3, 4]), ("sixteen numbers",)):
    try:
        zv.mat4(*bad)
    except (TypeError, ValueError):
        refused.append(True)
try:
    matrix.Get(4, 0)
except (RuntimeError, IndexError):
    refused.append(True)
result["refused"] = refused

# A 10^3 fragment pasted with the translation is found at (5, 6, 7) of the project.
project = zv.OpenProject(zv.path(convert("Canvas", numpy.zeros((32, 32, 32), dtype=numpy.uint16))))
fragment = (numpy.arange(1000, dtype=numpy.uint16) + 1).reshape(10, 10, 10)
driver = zv.ConversionDriver()
driver.SetOutput(project)
driver.AddImageFragment(zv.GetRasterFromNumpyArray(fragment), zv.mat4(numpy.array(translation)), 0)
result["pasted"] = not driver.HasFailed()
del driver
result["found there"] = bool((read(project, (5, 6, 7), (10, 10, 10)) == fragment).all())
result["voxels pasted"] = int(numpy.count_nonzero(read(project, (0, 0, 0), (32, 32, 32))))
project.Close()

# A MouseLight tree's skeleton transform reads as numbers.
os.makedirs("tree")
zv.Raster.ConstructEmpty(zv.Raster.R16, zv.ivec3(8, 4, 2)).Export(os.path.join("tree", "default.0.tif.raw"))
with open(os.path.join("tree", "tree.json"), "w") as file:
    json.dump({"voxelsize_used_um": [0.5, 0.25, 2], "levels": 1, "block_filename": "default.0.tif.raw"}, file)
tree = zv.OpenMouselight(zv.path(os.path.abspath(os.path.join("tree", "tree.json"))))
result["skeleton transform"] = numpy.array(tree.GetSWCTransform()).tolist()
tree.Close()

# The vector types take numpy's numbers and give theirs back as sequences.
result["vec3"] = list(zv.vec3(*numpy.array([1.5, 2, 3], dtype=numpy.float32)))
result["ivec3"] = list(zv.ivec3(numpy.array([4, 5, 6])))
result["quat"] = list(zv.quat())
result["vec4 as numpy"] = numpy.array(zv.vec4(1, 2, 3, 4)).tolist()
try:
    zv.ivec2(1.5, 2)
    result["fraction"] = "taken"
except TypeError:
    result["fraction"] = "refused"
""")
        self.assertEqual(result.pop("refused"), [True] * 4)
        self.assertEqual(result.pop("skeleton transform"),
                         [[1, 0, 0, -4], [0, 1, 0, -1], [0, 0, 1, -4], [0, 0, 0, 1]])
        self.assertEqual(result, {"identity": True, "numbers": True, "numpy": True, "rows": True, "as numpy": True,
                                  "element": [6.0, 0.0], "pasted": True, "found there": True, "voxels pasted": 1000,
                                  "vec3": [1.5, 2.0, 3.0], "ivec3": [4, 5, 6], "quat": [1.0, 0.0, 0.0, 0.0],
                                  "vec4 as numpy": [1.0, 2.0, 3.0, 4.0], "fraction": "refused"})


class WaitingTest(HostValuesTestCase):
    def test_a_reservation_waiting_in_a_thread_completes_when_the_main_thread_releases(self):
        result = self.run_script("""
project = zv.OpenProject(zv.path(convert("Budget", numpy.ones((4, 16, 16), dtype=numpy.uint16))))
reserver = project.GetReserver()
reserver.SetLimit(reserver.GetUsed() + 1000)
reserver.Reserve(800)
waiter = threading.Thread(target=reserver.Reserve, args=(500,))
waiter.start()
time.sleep(0.3)
result["waiting"] = waiter.is_alive()
reserver.Release(800)
waiter.join(30)
result["completed"] = not waiter.is_alive()
reserver.Release(500)
del reserver
project.Close()
""", timeout=90)
        self.assertEqual(result, {"waiting": True, "completed": True})


class DrawingWithoutAContextTest(HostValuesTestCase):
    def test_drawing_calls_on_a_thread_without_a_context_are_skipped_and_said(self):
        # A script that made no window has no OpenGL context to draw with: the calls
        # return (and say so in the log) rather than end the script.
        with FirstRun() as run:
            done = run.run(PRELUDE + """
app = zv.zvApplication()
app.SetupFileSystem()
result["init"] = app.Init()
app.DrawAll()
app.GenerateCubeMap()
result["returned"] = True
app.Free()
print(json.dumps(result))
""", timeout=180)
        self.assertEqual(done.returncode, 0, done.stderr[-4000:])
        self.assertEqual(json.loads(done.stdout.strip().splitlines()[-1]), {"init": 0, "returned": True})


class SampleTypeTest(HostValuesTestCase):
    def test_sample_types_translate_to_voxel_types_and_back(self):
        result = self.run_script("""
result["forward"] = [zv.DataTypeAndChannelToRasterType(zv.UINT16, 3), zv.DataTypeAndChannelToRasterType(zv.FLOAT, 5)]
result["back"] = [list(zv.RasterTypeToDataTypeAndChannel(zv.Raster.RGHF)) == [zv.HALF_FLOAT, zv.TwoChannels],
                  list(zv.RasterTypeToDataTypeAndChannel(20))]
result["names"] = [zv.GetDataTypeAsString(zv.HALF_FLOAT), zv.GetDataTypeAsString(zv.FLOAT), zv.GetDataTypeAsString(9)]
result["MAX_KEY"] = zv.MAX_KEY
result["test hooks"] = [hasattr(zv.SWCManager, "SetHelperGraphProgress"), hasattr(zv.SWCManager, "SetPathSearchStart")]
""")
        self.assertEqual(result, {"forward": [7, -1], "back": [True, [-1, -1]],
                                  "names": ["Half-Float", "Float", ""], "MAX_KEY": 1024,
                                  "test hooks": [False, False]})


class MessageBoxTest(HostValuesTestCase):
    def test_a_registered_provider_shows_every_box_and_answers_it(self):
        result = self.run_script("""
class Boxes(zv.IHostMessageBoxProvider):
    def __init__(self, answers):
        super().__init__()
        self.answers = list(answers)
        self.shown = []
    def ShowMessageBox(self, text, caption, buttons, icon, labels):
        self.shown.append([caption, text, buttons, icon, list(labels)])
        return self.answers.pop(0)

P = zv.IHostMessageBoxProvider
boxes = Boxes([P.AnswerOk, P.AnswerNo, P.AnswerYes, P.AnswerCancel, P.AnswerNo, P.AnswerYes])
zv.SetHostMessageBoxProvider(boxes)
zv.ErrorMessage("The disk is full.")
result["ask"] = [zv.Ask(["Keep", "Discard"], "Keep the mask?"), zv.Ask(["A", "B", "C"], "Which?")]
result["assert"] = [zv.AssertMessage("host.py", 7, "ready", "Not ready"),
                    zv.AssertMessage("host.py", 8, "ready", "Still not ready"), zv.AssertMessage(None, 9, None, "")]
result["shown"] = boxes.shown[:4]
# Once the host drops its provider the default answers: an assertion continues.
del boxes
result["after"] = zv.AssertMessage("host.py", 10, "ready", "Alone")
zv.SetHostMessageBoxProvider(None)
""")
        self.assertEqual(result["ask"], [1, 0])
        self.assertEqual(result["assert"], [2, 1, 0])
        self.assertEqual(result["after"], 2)
        error, keep, which, assertion = result["shown"]
        self.assertEqual(error, ["Error", "The disk is full.\n", 0, 0, []])
        self.assertEqual(keep, ["Question", "Keep the mask?\n", 1, 1, ["Keep", "Discard"]])
        self.assertEqual(which[4], ["A", "B", "C"])
        self.assertEqual(assertion, ["ZVASSERT failed at: host.py(7)", "Not ready\nready - is false\n", 2, 0,
                                     ["Debug", "Ignore", "Continue"]])

    def test_a_refused_signing_tells_the_hosts_provider_why(self):
        result = self.run_script("""
class Boxes(zv.IHostMessageBoxProvider):
    def __init__(self):
        super().__init__()
        self.texts = []
    def ShowMessageBox(self, text, caption, buttons, icon, labels):
        self.texts.append(caption + ": " + text.strip())
        return zv.IHostMessageBoxProvider.AnswerCancel

boxes = Boxes()
zv.SetHostMessageBoxProvider(boxes)
signed = convert("Signed", numpy.ones((4, 16, 16), dtype=numpy.uint16))
result["first"] = zv.Sign(zv.path(signed))
result["again"] = zv.Sign(zv.path(signed))
# A project whose conversion never ran.
zv.CreateProject(zv.path(os.getcwd()), "Unfinished").Close()
result["unfinished"] = zv.Sign(zv.path(os.path.join(os.getcwd(), "Unfinished")))
result["texts"] = boxes.texts
zv.SetHostMessageBoxProvider(None)
""")
        self.assertEqual([result["first"], result["again"], result["unfinished"]], [True, False, False])
        texts = result["texts"]
        self.assertEqual(len(texts), 2, texts)
        self.assertEqual(texts[0], "Error: This project has already been signed.")
        # Its block file holds nothing yet.
        self.assertRegex(texts[1], r"^Error: The block file .*Unfinished\.zvg is broken: ")


class MeshToMaskTest(HostValuesTestCase):
    def test_a_missing_argument_is_refused_before_the_store_is_asked(self):
        result = self.run_script("""
roi = zv.ROIManager(None, False)
box = zv.Vec3Pair(zv.vec3(0, 0, 0), zv.vec3(1, 1, 1))
collider = zv.MeshCollider()
# A closed surface: the twelve triangles of the unit cube.
corners = [(x, y, z) for z in (0, 1) for y in (0, 1) for x in (0, 1)]
faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3), (3, 6, 7), (0, 4, 2),
         (2, 4, 6), (1, 3, 5), (3, 7, 5)]
collider.SetGeometry(zv.FloatVector([c for corner in corners for c in corner]),
                     zv.UInt32Vector([i for face in faces for i in face]))
result["triangles"] = collider.GetTriangleCount()
renderer = zv.DenseVoxelRenderer()
refused = []
for arguments in ((None, box, zv.mat4(), renderer, collider), (box, box, None, renderer, collider),
                  (box, box, zv.mat4(), None, collider), (box, box, zv.mat4(), renderer, None)):
    try:
        roi.MeshToMask(*arguments)
        refused.append(False)
    except ValueError as error:
        refused.append(True)
result["refused"] = refused
result["running"] = roi.GetHasRunningTasks()
""")
        self.assertEqual(result, {"triangles": 12, "refused": [True] * 4, "running": False})

    @unittest.skipUnless(os.environ.get("DISPLAY"), "the renderer's mask needs the engine's window")
    def test_a_closed_surface_fills_the_overlap_mask_of_the_hosts_renderer(self):
        result = self.run_script("""
driver = zv.ExecutionDriver()
result["started"] = driver.Initialize(False)
project = zv.OpenProject(zv.path(convert("Box", numpy.zeros((16, 16, 16), dtype=numpy.uint16))))
renderer = zv.DenseVoxelRenderer()
renderer.Init(100, 100)
# Binding the renderer to a project gives its overlap mask one block of voxels.
octree = zv.OctreeDriver()
result["bound"] = octree.Init(project, None, None, renderer, None, False)
size = renderer.GetOverlapMaskSize()
result["size"] = [size.x, size.y, size.z]
# A closed box whose faces lie between voxels 3 and 4 and between 10 and 11.
corners = [(x, y, z) for z in (3.5, 10.5) for y in (3.5, 10.5) for x in (3.5, 10.5)]
faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3), (3, 6, 7), (0, 4, 2),
         (2, 4, 6), (1, 3, 5), (3, 7, 5)]
collider = zv.MeshCollider()
collider.SetGeometry(zv.FloatVector([c for corner in corners for c in corner]),
                     zv.UInt32Vector([i for face in faces for i in face]))
roi = zv.ROIManager(None, False)
roi.SetMaskID(3)
volume = zv.Vec3Pair(zv.vec3(0, 0, 0), zv.vec3(16, 16, 16))
# Mask voxels are the surface's own units.
roi.MeshToMask(volume, volume, zv.mat4(), renderer, collider)
deadline = time.monotonic() + 60
while roi.GetHasRunningTasks() and time.monotonic() < deadline:
    roi.Update(None, None)
    time.sleep(0.01)
result["running"] = roi.GetHasRunningTasks()
mask = renderer.GetOverlapMaskRaster()
shape = mask.GetSize()
ids = numpy.frombuffer(mask.GetData(), dtype=numpy.uint16).reshape(shape.z, shape.y, shape.x)
expected = numpy.zeros(ids.shape, dtype=numpy.uint16)
expected[4:11, 4:11, 4:11] = 3
result["inside"] = int((ids[4:11, 4:11, 4:11] == 3).sum())
result["differing"] = int((ids != expected).sum())
del roi, collider, octree, renderer
project.Close()
driver.Terminate()
""")
        self.assertEqual(result, {"started": 0, "bound": True, "size": [16, 16, 16], "running": False,
                                  "inside": 7 ** 3, "differing": 0})


class StoresTest(HostValuesTestCase):
    def test_a_card_store_the_host_makes_keeps_its_pictures(self):
        result = self.run_script("""
import base64

class Saved(zv.IHostCallback):
    def __init__(self):
        super().__init__()
        self.calls = 0
    def PerformVoidCallback(self):
        self.calls += 1

os.makedirs(os.path.join(os.environ["HOME"], ".local", "share", "Zovista"))
cards = zv.CardManager()
saved = Saved()
cards.SetCardSavedCallback(saved)
card = zv.CardRecord()
card.m_projectName = "Stack"
card.m_title = "Overview"
picture = zv.GetRasterFromNumpyArray(numpy.full((1, 48, 64, 4), 200, dtype=numpy.uint8))
name = cards.SaveCard(card, picture)
# The saved callback comes with the frames; a host without frames polls the store.
deadline = time.monotonic() + 60
while not cards.GetProjectCards("Stack") and time.monotonic() < deadline:
    time.sleep(0.05)
stored = list(cards.GetProjectCards("Stack").values())
result["name"] = name.startswith("Stack\\\\") and name.endswith(".png")
# The file lands in the user's pictures folder, under the project's folder.
def written():
    tail = os.path.join(*name.split("\\\\"))
    for folder, _, files in os.walk(os.environ["HOME"]):
        for file in files:
            if os.path.join(folder, file).endswith(os.sep + tail):
                return os.path.join(folder, file)
deadline = time.monotonic() + 60
while not written() and time.monotonic() < deadline:
    time.sleep(0.05)
with open(written(), "rb") as file:
    result["file"] = file.read(8) == b"\\x89PNG\\r\\n\\x1a\\n"
result["stored"] = len(stored)
full = base64.b64decode(stored[0].m_imageDataFull)
thumbnail = base64.b64decode(stored[0].m_imageDataThumbnail)
result["full"] = [full[:4] == b"\\x89PNG", numpy.frombuffer(full[16:24], dtype=">u4").tolist()]
result["thumbnail"] = [thumbnail[:4] == b"\\x89PNG", numpy.frombuffer(thumbnail[16:24], dtype=">u4").tolist()]
del cards
""")
        self.assertEqual(result, {"name": True, "file": True, "stored": 1, "full": [True, [64, 48]],
                                  "thumbnail": [True, [8, 6]]})

    def test_a_host_edits_one_tracking_series_by_its_handle(self):
        result = self.run_script("""
project = zv.CreateProject(zv.path(os.getcwd()), "Series")
store = zv.OnionTrackingManager()
store.InjectDB(project.GetDBAccessor())
store.CreatePointSeries(0, zv.vec3(1, 2, 3), zv.ivec3(255, 0, 0))
store.CreatePointSeries(0, zv.vec3(4, 5, 6), zv.ivec3(0, 255, 0))
series = store.GetMultiTrackingPoints()
first, second = series[1], series[2]
result["handles"] = [first.m_grabHandle is not None, second.m_grabHandle is not None]
store.ChangeSeriesColor(zv.ivec3(0, 0, 255), second.m_grabHandle)
store.SetHighlightedPoint(first.m_grabHandle)
store.SetHighlightedPoint(None)
store.DeleteSeries(first.m_grabHandle)
after = store.GetMultiTrackingPoints()
result["left"] = [[id, list(after[id].m_color)] for id in after.keys()]
refused = []
for edit in (lambda: store.DeleteSeries(None), lambda: store.RemovePointFromSeries(0, None),
             lambda: store.ChangeSeriesColor(zv.ivec3(1, 1, 1), None)):
    try:
        edit()
        refused.append(False)
    except ValueError:
        refused.append(True)
result["null refused"] = refused
store.RemovePointFromSeries(0, after[2].m_grabHandle)
result["emptied"] = len(store.GetMultiTrackingPoints())
scene = store.GetObjectScene()
result["scene"] = scene is not None
del scene, series, first, second, after
del store
project.Close()
""")
        self.assertEqual(result, {"handles": [True, True], "left": [[2, [0, 0, 255]]],
                                  "null refused": [True, True, True], "emptied": 0, "scene": True})


if __name__ == "__main__":
    unittest.main()
