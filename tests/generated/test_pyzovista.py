"""The Python module over the engine: open, convert, reopen and read back."""

import gc
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import h5py
import numpy
import tifffile

import _pyzovista
import pyzovista as zv


class EngineTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pyzovista-")
        # The engine resolves its folders from the environment on every call.
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"):
            os.environ[name] = os.path.join(self.folder, name.lower())
            os.makedirs(os.environ[name], exist_ok=True)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def create_project(self, name):
        """A new project of that name in the test's "projects" folder."""
        out = os.path.join(self.folder, "projects")
        os.makedirs(out, exist_ok=True)
        return zv.CreateProject(zv.path(out), name)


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

        project = self.create_project("Stack")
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
        self.assertFalse(driver.HasFailed(), driver.GetFailureReason())
        self.assertEqual(project.GetStatus(), zv.PS_CONVERSION_DONE)
        del driver
        project.Close()

        reopened = zv.OpenProject(zv.path(os.path.join(self.folder, "projects", "Stack")))
        self.assertEqual(reopened.GetStatus(), zv.PS_VALID)
        self.assertEqual(reopened.GetProjectName(), "Stack")
        self.assertEqual(reopened.GetDataType(), zv.UINT16)
        self.assertEqual(reopened.GetChannelCount(), zv.SingleChannel)
        self.assertEqual(reopened.GetFrameCount(), 1)

        block = zv.GetCustomBlock(reopened, 0, 0, zv.vec3(0, 0, 0), zv.vec3(40, 36, 10), True)
        self.assertTrue(block.Valid())
        self.assertEqual(block.GetDataType(), zv.Raster.R16)
        # The voxels come as a read-only view of the block's bytes, which outlives the block.
        voxels = block.GetData()
        self.assertEqual((voxels.nbytes, voxels.readonly), (block.GetDataSize(), True))
        read = numpy.frombuffer(voxels, dtype=numpy.uint16).reshape(10, 36, 40)
        del block, voxels
        numpy.testing.assert_array_equal(read, volume)
        with self.assertRaises(ValueError):
            read[0, 0, 0] = 1
        self.assertEqual(bytes(zv.Raster().GetData()), b"")
        reopened.Close()

    def test_a_refused_conversion_ends_and_says_why(self):
        # Polled as the README polls: an empty reader's run reaches 100 and fails.
        project = self.create_project("Empty")
        driver = zv.ConversionDriver()
        driver.SetInput(zv.OpenEmptyReader())
        driver.SetOutput(project)
        driver.StartAsynchronous()
        deadline = time.monotonic() + 60
        while driver.GetPercentage() < 100:
            self.assertLess(time.monotonic(), deadline, "the refused conversion does not end")
            time.sleep(0.005)
        self.assertTrue(driver.HasFailed())
        self.assertIn("has no octree", driver.GetFailureReason())
        self.assertNotEqual(project.GetStatus(), zv.PS_CONVERSION_DONE)
        del driver
        project.Close()

    def test_project_records_through_the_handle(self):
        project = self.create_project("Records")
        project.AddExperiment("second")
        self.assertTrue(project.ImportCountLists([[zv.vec3(0, 0, 0), zv.vec3(1, 1, 1)], []]))
        self.assertEqual(project.GetNumberOfCounts("default"), 2)
        self.assertTrue(project.CreateLabel("second", "note"))
        self.assertEqual(list(project.GetLabels("second")), ["note"])
        self.assertTrue(project.SetDVIDFields("second", "server", "uuid", "type"))
        self.assertEqual(project.GetDVIDServer("second"), "server")
        self.assertEqual(len(project.GetCutplanes("second")), 0)
        self.assertFalse(project.ExportMeshReviewJSON("second", os.path.join(self.folder, "review.json")))
        project.SetAcquisitionCoordinate(zv.vec3(1, 2, 3))
        coordinate = project.GetAcquisitionCoordinate()
        self.assertEqual((coordinate.x, coordinate.y, coordinate.z), (1, 2, 3))
        project.SetLiveFilesPerImage(3)
        self.assertEqual(project.GetLiveFilesPerImage(), 3)
        project.SetMedianFilterSize(5)
        self.assertEqual(project.GetMedianFilterSize(), 5)
        self.assertEqual(project.GetTotalGrayLevelEstimate(0), 0)
        project.ApplyContrastDefaults("0.5")
        project.Close()

    def test_flat_functions_of_the_extension_module(self):
        # The extension module itself carries the operations as Class_Operation.
        for name in ("new_ConversionDriver", "ConversionDriver_StartAsynchronous", "Project_GetStatus",
                     "Raster_GetSize", "OpenTIFF", "OpenDICOMs", "OpenHDF5", "HDF5Reader_GetCounts",
                     "HDF5Reader_GetSWCGraph", "OpenMouselight", "Combine2", "ConfigManager_GetIntVariable",
                     "GetBuildNumber", "str2ip", "WildCmp", "WildDigit"):
            self.assertTrue(hasattr(_pyzovista, name), name)
        self.assertEqual(_pyzovista.GetBuildNumber(), -1)



class VolumeOpenersTest(EngineTestCase):
    def write_imaris(self, path, volume):
        """An Imaris file as h5py writes it: the volume, its box and a small scene."""
        with h5py.File(path, "w") as f:
            f["DataSet/ResolutionLevel 0/TimePoint 0/Channel 0/Data"] = volume
            image = f.create_group("DataSetInfo/Image")
            depth, height, width = volume.shape
            for key, value in (("X", width), ("Y", height), ("Z", depth), ("ExtMin0", -1), ("ExtMax0", 2 * width - 1),
                               ("ExtMax1", height), ("ExtMax2", depth), ("Unit", "um")):
                image.attrs[key] = numpy.frombuffer(str(value).encode(), dtype="S1")
            content = f.create_group("Scene/Content")
            content["Points0/CoordsXYZR"] = numpy.array([[1, 2, 3, 0.5], [4, 4, 2, 0.5]], dtype=numpy.float32)
            content["Filaments0/Graphs/Vertices"] = numpy.array([[0, 0, 0, 1, 0], [1, 1, 1, 1, 0]],
                                                                 dtype=numpy.float32)
            content["Filaments0/Graphs/Segments"] = numpy.array([[0, 1]], dtype=numpy.int64)

    def test_hdf5_volumes_open_with_their_voxels_spots_and_filaments(self):
        volume = (numpy.arange(4 * 5 * 6, dtype=numpy.uint32) * 2003 % 65521).astype(numpy.uint16).reshape(4, 5, 6)
        path = os.path.join(self.folder, "cells.ims")
        self.write_imaris(path, volume)

        reader = zv.OpenHDF5(path)
        self.assertTrue(reader.Valid())
        size = reader.GetSize()
        self.assertEqual((size.x, size.y, size.z), (6, 5, 4))
        self.assertEqual(reader.GetDataType(), zv.UINT16)
        # Rows of six 16-bit samples need no padding, so the raster's bytes are the file's.
        block = reader.ReadBlock(zv.ivec3(0, 0, 0), zv.ivec3(6, 5, 4), 0)
        read = numpy.frombuffer(block.GetData(), dtype=numpy.uint16).reshape(4, 5, 6)
        numpy.testing.assert_array_equal(read, volume)

        # The reader class itself hands out the scene, measured from the box's corner.
        native = zv.HDF5Reader()
        native.OpenFile(path)
        self.assertEqual(native.GetVoxelDimensions().x, 2.0)
        lists = [[(p.x, p.y, p.z) for p in points] for points in native.GetCounts()]
        self.assertEqual(lists, [[(2.0, 2.0, 3.0), (5.0, 4.0, 2.0)]])
        graph = native.GetSWCGraph()
        self.assertEqual([(v.id, v.x) for v in graph.vertices], [(0, 1.0), (1, 2.0)])
        self.assertEqual([(e.idParent, e.idChild) for e in graph.edges], [(0, 1)])
        plane = native.ReadBlockOfChannel(zv.ivec3(0, 0, 2), zv.ivec3(6, 5, 1), 0, 0, 0)
        numpy.testing.assert_array_equal(
            numpy.frombuffer(plane.GetData(), dtype=numpy.uint16).reshape(5, 6), volume[2])

        with self.assertRaises(RuntimeError):
            zv.OpenHDF5(os.path.join(self.folder, "missing.ims"))

    def test_mouselight_trees_open_from_their_json_file(self):
        tree = os.path.join(self.folder, "tree")
        os.makedirs(tree)
        zv.Raster.ConstructEmpty(zv.Raster.R16, zv.ivec3(8, 4, 2)).Export(os.path.join(tree, "default.0.tif.raw"))
        with open(os.path.join(tree, "tree.json"), "w") as file:
            json.dump({"voxelsize_used_um": [0.5, 0.25, 2], "levels": 1, "block_filename": "default.0.tif.raw"},
                      file)

        project = zv.OpenMouselight(zv.path(os.path.join(tree, "tree.json")))
        self.assertEqual(project.GetStatus(), zv.PS_VALID)
        self.assertEqual(project.GetProjectName(), "tree")
        self.assertEqual(project.GetPyramidHeight(), 1)
        self.assertEqual(project.GetDataType(), zv.UINT16)
        block = project.GetBlockSize()
        self.assertEqual((block.x, block.y, block.z), (8, 4, 2))
        voxel = project.GetVoxelSize()
        self.assertEqual((voxel.x, voxel.y, voxel.z), (0.5, 0.25, 2.0))
        project.Close()

        missing = zv.OpenMouselight(zv.path(os.path.join(self.folder, "none.json")))
        self.assertEqual(missing.GetStatus(), zv.PS_INVALID)

class RecordsTest(EngineTestCase):
    def test_mesh_region_and_molecule_records_cross_the_boundary(self):
        project = self.create_project("Records")
        self.assertTrue(project.SetMeshColor("default", "cell", 0x102030))
        self.assertEqual(dict(project.GetMeshColors("default")), {"cell": 0xFF102030 - (1 << 32)})
        self.assertEqual(dict(project.GetMeshNamesAndSizes("default")), {})
        project.RenameMesh("default", "cell", "soma")
        project.SetTagOpacity("default", "axon", 0.5)
        self.assertEqual(list(project.GetMeshTags("default", "soma")), [])
        self.assertTrue(project.SetPDB("default", "1ABC", zv.mat4()))
        self.assertEqual(list(project.GetPDBs("default")), ["1ABC"])
        corner = project.GetMinROIPoint("default", 1)
        self.assertEqual((corner.x, corner.y, corner.z), (0.0, 0.0, 0.0))
        self.assertEqual(list(project.GetRoiIDList()), [])
        self.assertIsInstance(project.SetMaskRaster(zv.Raster(), 1, "default"), bool)
        self.assertEqual(project.GetNumberOfSkeletonNodes("default"), 0)
        project.Close()

    def test_traces_cross_as_a_store_and_as_files_of_the_project(self):
        store = zv.PointTraceManager()
        self.assertEqual([trace.name for trace in store.GetTraces()],
                         ["Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet"])
        store.InsertPoint(0, 10, zv.vec3(0, 0, 0))
        store.InsertPoint(0, 20, zv.vec3(10, 0, 0))
        between = store.GetPositionAtFrame(0, 15)
        self.assertFalse(between[0])
        self.assertEqual(between[1].x, 5.0)
        nearest = store.GetNearestPoint(zv.vec3(9, 0, 0))
        self.assertEqual((nearest.frame, nearest.colorIndex), (20, 0))
        self.assertEqual(zv.PointTraceManager.GetIDNameByColor("Eraser"), 7)

        project = self.create_project("Traces")
        rows = os.path.join(self.folder, "traces.csv")
        with open(rows, "w") as file:
            file.write("series,frame,x,y,z\nRed,3,1,2,3\nPurple,4,1,2,3\n")
        self.assertTrue(project.ImportTraceCSV("default", rows))
        self.assertEqual(project.GetNumberOfTraces("default"), 1)
        document = os.path.join(self.folder, "traces.json")
        self.assertTrue(project.ExportTraceJSON("default", document))
        with open(document) as file:
            traces = json.load(file)["traceList"]
        self.assertEqual([point["frame"] for point in traces["Red"]], [3])
        self.assertEqual(traces["Blue"], [])
        project.Close()

    def test_measurement_files_cross_the_project(self):
        project = self.create_project("Measures")
        rows = os.path.join(self.folder, "measures.csv")
        with open(rows, "w") as file:
            file.write("x1,y1,z1,...,xn,yn,zn\n0,0,0,3,4,0,")
        self.assertTrue(project.ImportMeasurementCSV("default", rows))
        self.assertEqual(project.GetNumberOfMeasurements("default"), 1)
        document = os.path.join(self.folder, "measures.json")
        self.assertTrue(project.ExportMeasurementJSON("default", document))
        with open(document) as file:
            measures = json.load(file)
        self.assertIsNone(measures["angles"])
        self.assertEqual(len(measures["measurements"][0]["anchors"]), 2)
        self.assertTrue(project.ImportMeasurementJSON("default", document))
        self.assertFalse(project.ExportMeasurementCSV("missing", rows))
        project.Close()

    def test_tracking_series_cross_as_files_of_the_project(self):
        self.assertEqual(zv.GetOnionColorByName("Cyan"), 4)
        self.assertEqual(zv.GetOnionColorName(zv.GetOnionColorByValue(zv.ivec3(10, 20, 30))), "Unknown")

        project = self.create_project("Series")
        rows = os.path.join(self.folder, "series.csv")
        with open(rows, "w") as file:
            file.write("SERIES,COLOR,FRAME,X,Y,Z\n2,Green,0,1,2,3\n2,Green,4,1,1,1\n5,Blue,1,0,0,0\n")
        self.assertTrue(project.ImportOnionSeriesCSV("default", rows))
        self.assertEqual(project.GetNumberOfOnionSeries("default"), 2)
        exported = os.path.join(self.folder, "exported.csv")
        self.assertTrue(project.ExportOnionSeriesCSV("default", exported))
        with open(exported) as file:
            lines = file.read().splitlines()
        self.assertEqual(lines[0], "SERIES,COLOR,FRAME,X,Y,Z")
        self.assertEqual([line.split(",")[:3] for line in lines[1:]],
                         [["2", "Green", "0"], ["2", "Green", "4"], ["5", "Blue", "1"]])
        self.assertFalse(project.ImportOnionSeriesCSV("missing", rows))
        project.Close()

    def test_counting_points_cross_as_a_store_and_as_files_of_the_project(self):
        store = zv.CountingPointManager()
        self.assertEqual(zv.CountingPointManager.GetColorNameByID(3), "Green")
        self.assertEqual(store.GetNearestPoint(zv.vec3(0, 0, 0)).color, 9)
        self.assertEqual(dict(store.GetCountMap()), {i: 0 for i in range(7)})

        project = self.create_project("Counts")
        rows = os.path.join(self.folder, "count.csv")
        with open(rows, "w") as file:
            file.write("color,x,y,z\nGreen,1,2,3\nBlue,0,0,0\npurple,1,1,1\n")
        self.assertTrue(project.ImportCountCSV("default", rows))
        self.assertEqual(project.GetNumberOfCounts("default"), 2)
        document = os.path.join(self.folder, "count.json")
        self.assertTrue(project.ExportCountJSON("default", document))
        with open(document) as file:
            points = json.load(file)["countingPoints"]
        self.assertEqual([point["color"] for point in points], ["Green", "Blue"])
        markers = os.path.join(self.folder, "markers.csv")
        with open(markers, "w") as file:
            file.write("##x,y,z,radius\n1,2,3,1\n")
        self.assertTrue(project.ImportCountCSVFromVaa3D("default", markers, zv.vec3(0, 0, 0)))
        self.assertEqual(project.GetNumberOfCounts("default"), 1)
        self.assertFalse(project.ImportCountCSV("missing", rows))
        project.Close()

    def test_the_region_store_crosses_the_boundary(self):
        self.assertEqual(zv.ROIManager.ConvertROIDataSizeToString(1500000), "1.50  MB")
        store = zv.ROIManager(None, False)
        store.SetRoiBB(zv.vec3(5, 1, 1), zv.vec3(2, 4, 3), True)
        extent = store.GetROIDimensions()
        self.assertEqual((extent.x, extent.y, extent.z), (3, 3, 2))
        self.assertEqual(len(store.GetRoiList()), 0)
        with self.assertRaises(Exception):
            zv.ROIManager.ThresholdMask(None, None, None)

    def test_skeletons_cross_as_graphs_and_as_files_of_the_project(self):
        parser = zv.Parser()
        graph = zv.Graph()
        self.assertTrue(parser.ReadSWC("# cell\n1 1 0 0 0 1 -1\n2 3 4 0 0 1 1\n", graph))
        self.assertEqual(list(graph.rootIDs), [1])
        self.assertEqual([(edge.idParent, edge.idChild) for edge in graph.edges], [(1, 2)])
        self.assertFalse(parser.ReadSWC("x", zv.Graph()))
        self.assertEqual(parser.GetErrorMessage(), "Error at line: 1, unexpected symbol:x\n")

        project = self.create_project("Skeletons")
        self.assertTrue(project.ImportSWCGraph(graph))
        self.assertEqual(project.GetNumberOfSkeletonNodes("default"), 2)
        table = os.path.join(self.folder, "cell.csv")
        self.assertTrue(project.ExportSkeletonCSV("default", table))
        with open(table) as file:
            self.assertEqual(file.read().splitlines()[0], "id,type,x,y,z,radius,parent_id")
        swc = os.path.join(self.folder, "cell.swc")
        self.assertTrue(project.ExportSkeletonSWC("default", swc))
        self.assertTrue(os.path.exists(os.path.join(self.folder, "cell00000.swc")))
        self.assertFalse(project.ImportSkeletonSWC("missing", [swc]))
        project.Close()

    def test_skeleton_proofreading_calls_cross_the_boundary(self):
        store = zv.SWCManager()
        half = zv.SWCManager.RotationBetweenVectors(zv.vec3(1, 0, 0), zv.vec3(-1, 0, 0))
        self.assertAlmostEqual(half.w, 0.0)
        self.assertAlmostEqual(half.x * half.x + half.y * half.y + half.z * half.z, 1.0, places=6)
        same = zv.SWCManager.RotationBetweenVectors(zv.vec3(0, 2, 0), zv.vec3(0, 5, 0))
        self.assertEqual((same.x, same.y, same.z, same.w), (0.0, 0.0, 0.0, 1.0))
        # No graph: no node near anything, nothing to undo, and the teleport stays.
        self.assertEqual(store.GetNearestNode(zv.vec3(1, 2, 3)).id, -1)
        self.assertEqual(store.GetContractedNodeCount(), 0)
        self.assertFalse(store.IsReady(0))
        self.assertFalse(store.UndoLastVisit(None))
        self.assertFalse(store.ReadJSON(None))
        store.TeleportToNextNode(None, None, zv.vec3(0, 0, 0))
        with self.assertRaises((TypeError, ValueError)):
            store.GetNearestNode(None)
        node = zv.SWCManager_ContractedNode()
        self.assertEqual((node.parentVertex, node.parentNode, node.isVisited, node.isReady), (0, 0, False, False))
        node.parentNode = -1
        self.assertEqual(node.parentNode, -1)
        # The record lands in the user's local application folder and reads back.
        store.WriteJSON("cell")
        with open(os.path.join(os.environ["XDG_DATA_HOME"], "Zovista", "cell_proofread.json")) as file:
            self.assertEqual(json.load(file), {"visitedNodes": None})
        self.assertTrue(store.ReadJSON("cell"))

    def test_mesh_files_cross_the_boundary(self):
        project = self.create_project("Meshes")
        model = os.path.join(self.folder, "tri.obj")
        with open(model, "w") as file:
            file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        self.assertEqual(project.GetMeshIOPercentage(), 0.0)
        self.assertTrue(project.ImportMeshOBJsSync("default", zv.PathList([zv.path(model)])))
        self.assertEqual(project.GetMeshIOPercentage(), 100.0)
        self.assertEqual(dict(project.GetMeshNamesAndSizes("default")), {"tri.obj": (3, 1)})
        exported = os.path.join(self.folder, "back.obj")
        self.assertTrue(project.ExportMeshOBJs("default", "tri.obj", exported))
        while project.GetMeshIOPercentage() < 100.0:
            time.sleep(0.01)
        # Once it has answered 100, the job says how it ended.
        self.assertEqual(tuple(project.GetMeshIOItemizedProgress()), (1, 1))
        self.assertEqual(project.GetMeshIOName(), "back.obj")
        with open(exported) as file:
            self.assertEqual(file.read().splitlines()[-1], "f 1 2 3")
        # A mesh the project does not hold is refused by name, and no file is made.
        missing = os.path.join(self.folder, "missing.obj")
        self.assertTrue(project.ExportMeshOBJs("default", "tri\r\n", missing))
        while project.GetMeshIOPercentage() < 100.0:
            time.sleep(0.01)
        self.assertEqual(project.GetMeshIOName(), "The export stopped: there is no mesh named tri")
        self.assertEqual(tuple(project.GetMeshIOItemizedProgress()), (1, 1))
        self.assertFalse(os.path.exists(missing))
        self.assertFalse(project.ImportMeshOBJs("nowhere", model))
        project.Close()

    def test_hoc_skeletons_cross_as_files_of_the_project(self):
        zv.ConfigManager.SetStringVariable("swcTypes", "0:undefined;1:soma;2:axon;3:dendrite")
        project = self.create_project("Neuron")
        source = os.path.join(self.folder, "in.hoc")
        with open(source, "w") as file:
            file.write("axon.append()\nsections[0] {\n1, 2, 3, 4\n5, 6, 7, 8\n}\n")
        self.assertTrue(project.ImportSkeletonHOC("default", zv.StringVector([source])))
        self.assertEqual(project.GetNumberOfSkeletonNodes("default"), 2)
        self.assertFalse(project.ImportSkeletonHOC("default", zv.StringVector([source + ".absent"])))
        exported = os.path.join(self.folder, "out.hoc")
        self.assertTrue(project.ExportSkeletonHOC("default", exported))
        with open(exported, newline="") as file:
            text = file.read()
        self.assertIn("//    Project = Neuron\r\n", text)
        self.assertIn("axon.append()\r\n", text)
        project.Close()

    def test_multivariate_import_crosses_the_boundary(self):
        csv = os.path.join(self.folder, "cells.csv")
        with open(csv, "w") as file:
            file.write("Name,X,Y\na,1,2\nb,3,4\n")
        project = self.create_project("Records")
        self.assertTrue(project.ImportMultivariateDataCSV("default", csv))
        # Two rows: the final line break adds none.
        self.assertEqual(project.GetNumberOfMVDPoints("default"), 2)
        self.assertFalse(project.ImportMultivariateDataCSV("missing", csv))
        self.assertFalse(project.ImportMultivariateDataCSV("default", os.path.join(self.folder, "absent.csv")))
        with open(csv, "w") as file:
            file.write("a,b,c\n1,2,3\n1" + "0" * 39 + ",1,1\n")
        # An unreadable cell refuses the file and keeps the stored table.
        self.assertFalse(project.ImportMultivariateDataCSV("default", csv))
        self.assertEqual(project.GetNumberOfMVDPoints("default"), 2)
        project.Close()

class AnnotationFramesFirstRunTest(EngineTestCase):
    """A script as a user writes one, run in a fresh home: annotation files of a
    converted stack come back where they were, after every reopen."""

    SCRIPT = r"""
import json
import sys
import time
import pyzovista as zv

stack, folder, hoc, counts = sys.argv[1:5]
project = zv.CreateProject(zv.path(folder), "Cells")
driver = zv.ConversionDriver()
driver.SetInput(zv.OpenTIFF(stack))
driver.SetOutput(project)
driver.StartAsynchronous()
deadline = time.monotonic() + 120
while driver.GetPercentage() < 100.0 and time.monotonic() < deadline:
    time.sleep(0.01)
failed = driver.HasFailed()
del driver
project.SetVoxelSize(zv.vec3(0.5, 0.5, 2))
project.Close()

def read(path):
    with open(path, newline="") as file:
        return file.read()

exports = []
for source_hoc, source_counts in ((hoc, counts), ("first.hoc", "first.csv")):
    project = zv.OpenProject(zv.path(folder + "/Cells"))
    ok = project.ImportSkeletonHOC("default", zv.StringVector([source_hoc]))
    ok = project.ImportCountCSV("default", source_counts) and ok
    name = "first" if source_hoc == hoc else "second"
    ok = project.ExportSkeletonHOC("default", name + ".hoc") and ok
    ok = project.ExportCountCSV("default", name + ".csv") and ok
    project.Close()
    exports.append({"ok": ok, "hoc": read(name + ".hoc"), "csv": read(name + ".csv")})
print(json.dumps({"failed": failed, "exports": exports}))
"""

    def test_skeletons_and_counts_come_back_where_they_were(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
        import first_run

        with first_run.FirstRun() as run:
            # 32 x 32 x 8 voxels: the project's extent is whole blocks from the corner.
            tifffile.imwrite(os.path.join(run.work, "stack.tif"), numpy.ones((8, 32, 32), dtype=numpy.uint8))
            with open(os.path.join(run.work, "cell.hoc"), "w") as file:
                file.write("sections[0] {\n\tpt3dadd(10, 10, 10, 4)\n\tpt3dadd(12, 10, 10, 4)\n}\n")
            with open(os.path.join(run.work, "counts.csv"), "w") as file:
                file.write("color,x,y,z\nRed,1,2,4\n")
            os.makedirs(os.path.join(run.work, "projects"))
            done = run.run(self.SCRIPT, "stack.tif", os.path.join(run.work, "projects"), "cell.hoc", "counts.csv")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout.splitlines()[-1])
        self.assertFalse(result["failed"])
        first, second = result["exports"]
        self.assertTrue(first["ok"] and second["ok"])
        # Positions and radii in physical units from the corner, as the files gave them.
        points = lambda text: sorted(line.strip().split(" //")[0] for line in text.splitlines() if "pt3dadd" in line)
        self.assertEqual(points(first["hoc"]), ["pt3dadd(10, 10, 10, 4)", "pt3dadd(12, 10, 10, 4)"])
        self.assertEqual(points(second["hoc"]), points(first["hoc"]))
        self.assertEqual(first["csv"].splitlines()[-1], "Red,1.000000,2.000000,4.000000")
        self.assertEqual(second["csv"], first["csv"])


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
        voxels = numpy.frombuffer(raster.GetData(), dtype=numpy.uint8).reshape(4, 8, 2)
        numpy.testing.assert_array_equal(voxels[..., 0], volume[1])
        numpy.testing.assert_array_equal(voxels[..., 1], 255 - volume[1])
        self.assertFalse(zv.Invert(zv.DataProvider()).Valid())


class DirectoryDescriptionTest(EngineTestCase):
    def test_one_slice_names_its_series_in_number_order(self):
        for number in (10, 8, 9):
            tifffile.imwrite(os.path.join(self.folder, "img%d.tif" % number),
                             numpy.full((4, 4), number, dtype=numpy.uint8))
        description = zv.DirectoryDescription()
        self.assertEqual(description.GetFileType(), zv.DirectoryDescription.NotInspected)
        description.InspectByReferenceFile(os.path.join(self.folder, "img9.tif"))
        self.assertEqual(description.GetFileType(), zv.DirectoryDescription.Tiff)
        self.assertEqual(description.GetTemplateString(), "img<0>.tif")
        self.assertEqual([os.path.basename(path) for path in description.GetFileList()],
                         ["img8.tif", "img9.tif", "img10.tif"])
        self.assertEqual(list(zv.DirectoryDescription_FileKeyCombo().keyPosOrder), [0])
        # Not a DICOM image: no series.
        self.assertEqual(dict(description.InspectForDicomSeriesByReferenceFile(
            os.path.join(self.folder, "img9.tif"))), {})
        self.assertEqual(description.GetFileType(), zv.DirectoryDescription._None)
        with self.assertRaises((TypeError, ValueError)):
            description.InspectByReferenceFile(None)


class RenderSettingsTest(EngineTestCase):
    def make_render(self, brightness, colour):
        render = zv.RenderSchemes_Render("Volume", "volume.fs", "volume.vs", "")
        slider = zv.RenderSchemes_Render_Parameter()
        slider.uniform = "Brightness"
        slider.value = brightness
        render.GetFloatVect().append(slider)
        tint = zv.RenderSchemes_Render_Vec3Parameter()
        tint.uniform = "Tint"
        tint.value = colour
        render.GetVect3().append(tint)
        return render

    def test_sliders_travel_as_json_between_renders(self):
        source = self.make_render(0.25, zv.vec3(1, 0.5, 0))
        self.assertEqual(source.GetName(), "Volume")
        self.assertEqual(dict(source.ToMap().items()),
                         {"Brightness": "0.25000", "Tint": "1.00000 0.50000 0.00000"})
        document = source.Serialize()
        self.assertIn('"Brightness" : "0.25"', document.toStyledString())

        target = self.make_render(0.0, zv.vec3(0, 0, 0))
        target.Deserialize(document)
        self.assertAlmostEqual(target.GetFloatVect()[0].value, 0.25)
        tint = target.GetVect3()[0].value
        self.assertEqual((tint.x, tint.y, tint.z), (1.0, 0.5, 0.0))

    def test_options_and_rules_are_host_records(self):
        option = zv.RenderSchemes_Render_Option()
        option.name = "CUT_PLANE"
        option.defines = "_CUT"
        rule = zv.RenderSchemes_Render_Rule()
        rule.condition = "CUT_PLANE"
        rule.deactivated = zv.StringVector(["ROI"])
        rules = zv.RenderSchemes_Render_RuleMap()
        rules["CUT_PLANE"] = rule
        render = zv.RenderSchemes_Render()
        render.SetOptionsAndRules(zv.RenderSchemes_Render_OptionVector([option]), rules)
        self.assertEqual([o.name for o in render.GetOptions()], ["CUT_PLANE"])
        # Without compiled variants no option is on.
        self.assertFalse(render.IsOptionEnabled("CUT_PLANE"))

    def test_bad_documents_change_nothing_and_missing_ones_raise(self):
        render = self.make_render(0.5, zv.vec3(0, 0, 0))
        # A text is not a slider object.
        render.Deserialize(zv.JsonValue("not an object"))
        self.assertAlmostEqual(render.GetFloatVect()[0].value, 0.5)
        schemes = zv.RenderSchemes()
        self.assertEqual(schemes.GetRenderCount(), 0)
        schemes.Deserialize(zv.JsonValue("{ not json"))
        self.assertEqual(schemes.GetCurrentRenderID(), 0)
        for call in (lambda: schemes.Deserialize(None), lambda: zv.RenderSchemes.OpenSchemeFile(None),
                     lambda: schemes.SaveShaderSettings(None)):
            with self.subTest(call=call):
                with self.assertRaises((TypeError, ValueError)):
                    call()


class LibraryAndCardsTest(EngineTestCase):
    def test_library_entries_persist_across_instances(self):
        library = zv.VolumeLibrary()
        library.ReloadLibrary()
        entry = zv.VolumeLibrary_LibraryEntry()
        entry.name = "Stack"
        entry.path = os.path.join(self.folder, "Stack", "Stack.zvg")
        entry.notes = "first import"
        entry.grade = 3
        library.PutEntry(entry, "hash-1", True)

        reloaded = zv.VolumeLibrary()
        reloaded.ReloadLibrary()
        self.assertTrue(reloaded.HasEntry("Stack"))
        stored = reloaded.GetEntry("Stack")
        self.assertEqual((stored.path, stored.notes, stored.grade), (entry.path, "first import", 3))
        self.assertEqual(stored.GetTypeString(), entry.GetTypeString())
        self.assertIn("Stack", [e.name for e in reloaded.GetLibraryEntries()])
        self.assertEqual(reloaded.GetProjectByHash("hash-1").name, "Stack")
        reloaded.DeleteEntry("Stack")
        self.assertFalse(reloaded.HasEntry("Stack"))
        with self.assertRaises((TypeError, ValueError)):
            reloaded.GetEntry(None)

    def make_card(self):
        card = zv.CardRecord()
        card.m_title = "Overview"
        card.m_projectName = "Stack"
        card.m_user_position = zv.vec3(1, 2, 3)
        card.m_user_rotation = zv.quat(0, 0, 1, 0)
        card.m_currentFrame = 4
        card.m_hasPose = True
        return card

    def assert_same_card(self, card):
        self.assertEqual((card.m_title, card.m_projectName, card.m_currentFrame), ("Overview", "Stack", 4))
        position = card.m_user_position
        self.assertEqual((position.x, position.y, position.z), (1.0, 2.0, 3.0))
        rotation = card.m_user_rotation
        self.assertEqual((rotation.w, rotation.x, rotation.y, rotation.z), (0.0, 0.0, 1.0, 0.0))

    def test_cards_round_trip_through_store_file_and_json(self):
        # The application's data folder holds the store; the installation makes it.
        os.makedirs(os.path.join(os.environ["XDG_DATA_HOME"], "Zovista"))
        manager = zv.CardManager()
        self.assertTrue(manager.SaveCardToDB("Stack", "card1", self.make_card()))
        cards = manager.GetProjectCards("Stack")
        self.assertEqual(list(cards.keys()), ["card1"])
        self.assert_same_card(cards["card1"])
        self.assert_same_card(manager.GetCard("Stack", "card1"))
        self.assertTrue(manager.DeleteCard("Stack", "card1"))
        self.assertEqual(manager.GetCard("Stack", "card1").m_title, "")

        path = os.path.join(self.folder, "overview.zvc")
        self.assertTrue(zv.CardManager.SaveCardToFile(self.make_card(), path))
        self.assert_same_card(zv.CardManager.GetSupplementalCard(path))

        copy = zv.CardRecord()
        copy.FromJson(self.make_card().ToJson())
        self.assert_same_card(copy)

        state = manager.GetIsRestoringSharedCard()
        self.assertFalse(state[0])
        manager.SetIsRestoringSharedCard(True)
        self.assertTrue(manager.GetIsRestoringSharedCard()[0])
        del manager

    def test_slides_travel_as_an_archive_with_their_order(self):
        # The machine-wide program-data folder of the engine.
        state = os.environ.get("XDG_STATE_HOME") or os.path.join(os.environ["HOME"], ".local", "state")
        slides = os.path.join(state, "Zovista", "supplemental")
        os.makedirs(os.path.join(slides, "Show"))
        for name in ("a.zvc", "b.zvc"):
            with open(os.path.join(slides, "Show", name), "w") as f:
                f.write(name)
        library = zv.SupplementalLibrary()
        library.ReloadLibrary()
        self.assertEqual(zv.SupplementalLibrary.GetFileFormat(zv.path("x.Png")), zv.SupplementalLibrary.PNG)
        show = zv.path("supplemental/Show")
        b = zv.path("supplemental/Show/b.zvc")
        library.UpdateIndex(0, library.GetIndexByPath(b), b)
        self.assertEqual(library.GetIndexByPath(b), 0)
        self.assertEqual(library.GetIndexByPath(zv.path("supplemental/Show/a.zvc")), 1)

        library.ExportSlideShow(show, zv.path(os.path.join(self.folder, "Lesson")))
        archive = os.path.join(self.folder, "Lesson.zvSlides")
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()), ["a.zvc", "b.zvc", "indices.json"])
        added = library.ImportSlideShow(zv.path(archive))
        self.assertEqual([p.string() for p in added][0], "supplemental/Lesson")
        self.assertEqual(len(added), 3)
        library.SetActiveFilesList(zv.path("Lesson"))
        self.assertEqual([p.string() for p in library.GetActiveFilesList()],
                         ["supplemental/Lesson/b.zvc", "supplemental/Lesson/a.zvc"])
        self.assertEqual(library.GetActivePath().string(), "Lesson")
        self.assertEqual(len(library.GetFiles()[zv.SupplementalLibrary.ZVC]), 4)
        self.assertIn("supplemental/Lesson", [p.string() for p in library.GetFolders()])
        # A path outside the library is refused.
        library.RemoveFile(zv.path("../.."))
        self.assertTrue(os.path.isdir(self.folder))


class ProgramDataTestCase(EngineTestCase):
    """The program-data folder lies in the test's own folder."""

    def setUp(self):
        super().setUp()
        self.previous_state = os.environ.get("XDG_STATE_HOME")
        os.environ["XDG_STATE_HOME"] = os.path.join(self.folder, "state")
        self.program_data = os.path.join(self.folder, "state", "Zovista")

    def tearDown(self):
        if self.previous_state is None:
            del os.environ["XDG_STATE_HOME"]
        else:
            os.environ["XDG_STATE_HOME"] = self.previous_state
        super().tearDown()


class NarrationTest(ProgramDataTestCase):
    def setUp(self):
        super().setUp()
        # The program-data folder holds the narration tree.
        self.narration = os.path.join(self.program_data, "narration")

    @staticmethod
    def stream():
        return zv.FileHandle(zv.MemoryFileAppenable(), zv.path(""))

    def test_recordings_are_saved_listed_rewritten_and_removed(self):
        library = zv.NarrationLibrary()
        library.ReloadLibrary()
        recording = self.stream()
        recording.WriteInt(7)
        path = library.CreateNarrationFile(3, "Tour", recording, 12, ["Brain"], [], self.stream())
        self.assertEqual(path.string(), "narration/Tour.zvn")
        self.assertEqual(list(library.GetFileNames()), ["Tour"])
        self.assertTrue(library.HasCollision("Tour.zvn"))
        tour = os.path.join(self.narration, "Tour.zvn")
        # The empty record's 34 bytes, one name and four recorded bytes.
        self.assertEqual(os.path.getsize(tour), 34 + 4 + 5 + 4)

        record = zv.NarrationFile()
        record.header.formatVersion = 1
        record.header.minBuildNumber = 3
        record.projectNames = zv.StringVector(["Brain", "Heart"])
        record.narration.narrationDurationSeconds = 5
        self.assertEqual((record.header.formatVersion, record.narration.narrationDurationSeconds), (1, 5))
        library.UpdateNarrationFile(record, "Tour")
        self.assertEqual(os.path.getsize(tour), 34 + 2 * (4 + 5))
        self.assertEqual(library.GetIndexByPath(path), 0)
        self.assertEqual(library.GetThumbnailImage(path).GetDataSize(), 0)

        zv.SaveNarrationFile(record, zv.path("narration/Copy.zvn"))
        zv.SaveNewNarrationFile(1, "../New", self.stream(), 1, [], [], self.stream())
        self.assertEqual(sorted(os.listdir(self.narration)), [".._New.zvn", "Copy.zvn", "Tour.zvn"])
        with self.assertRaises(RuntimeError):
            zv.SaveNarrationFile(record, zv.path("narration/../Out.zvn"))

        self.assertTrue(library.RemoveFile(path))
        self.assertFalse(os.path.exists(tour))
        self.assertEqual(len(library.GetFiles()), 0)

    def test_a_headless_core_holds_the_reloaded_narration_library(self):
        core = zv.Core(zv.ivec2(96, 96), False)
        library = core.GetNarrationLibrary()
        self.assertIsNotNone(library)
        self.assertEqual(len(library.GetFiles()), 0)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "state", "Zovista", "narrationLibrary.json")))
        del library
        del core


class PresentationTest(ProgramDataTestCase):
    def setUp(self):
        super().setUp()
        # The program-data folder holds the presentation folder.
        self.presentation = os.path.join(self.program_data, "presentation")

    def test_the_writer_puts_a_new_presentation_under_its_title(self):
        narration = zv.PresentationFile_Narration()
        narration.narrationName = "Intro"
        narration.narrationDurationSeconds = 4
        narration.narrationRecording.WriteInt(7)
        project = zv.PresentationFile_NarrationProject()
        project.name = "Brain"
        order = zv.PresentationItemTypeList()
        order.append(zv.PresentationFile.NarrationItem)
        zv.PresentationFileWriter().WriteFile(
            "Anatomy", "Ann", "", 3, zv.PresentationProjectList([project]), zv.PresentationSupplementaryFileList(),
            order, zv.PresentationNarrationList([narration]), zv.LearningModuleList())

        self.assertEqual(os.listdir(self.presentation), ["Anatomy.zvp"])
        with open(os.path.join(self.presentation, "Anatomy.zvp"), "rb") as stream:
            data = stream.read()
        self.assertEqual(data[:2], b"\x03\x00")
        self.assertIn(b"Anatomy", data)
        # The body ends with the narration's blobs, no modules and the order.
        self.assertTrue(data.endswith(b"Intro" + struct.pack("<iQ", 4, 4) + struct.pack("<iQii", 7, 0, 0, 1) +
                                      struct.pack("<i", 0)))

    def test_the_record_and_its_header_are_the_hosts_to_edit(self):
        record = zv.PresentationFile()
        self.assertEqual(record.header.formatVersion, 0)
        self.assertEqual(record.preview.GetSize(), 0)
        record.header.formatVersion = 3
        record.header.SetEncrypted(True)
        self.assertEqual(record.header.formatVersion, 0x8003)
        self.assertEqual(record.header.GetVersion(), 3)
        self.assertTrue(record.header.IsEncrypted())
        record.tags = zv.StringVector(["anatomy"])
        self.assertEqual(list(record.tags), ["anatomy"])
        # A narration item without a thumbnail gives an empty picture.
        self.assertEqual(zv.PresentationFile_Narration().GetRaster().GetDataSize(), 0)


class ApplicationTest(EngineTestCase):
    def setUp(self):
        super().setUp()
        # Resources are looked up from the working folder: an empty one holds no
        # "licenses.json".
        self.previous_folder = os.getcwd()
        os.chdir(self.folder)

    def tearDown(self):
        os.chdir(self.previous_folder)
        super().tearDown()

    def test_headless_application_starts_with_its_libraries_and_frees(self):
        app = zv.zvApplication()
        app.SetHasGlfw(False)
        self.assertEqual(app.Init(), 0)
        core = app.GetCore()
        self.assertIsNotNone(core)
        # Without a window only the data libraries are built.
        library = core.GetVolumeLibrary()
        self.assertIsNotNone(library)
        self.assertEqual(len(library.GetLibraryEntries()), 0)
        self.assertIsNotNone(core.GetSupplementalLibrary())
        for accessor in (core.GetEventManager, core.GetGeometryRenderer, core.GetMenuStateMachine,
                         core.GetCamera, core.GetCurrentProject):
            with self.subTest(accessor=accessor.__name__):
                self.assertIsNone(accessor())
        # No build information was installed: a local build.
        self.assertEqual(app.GetBuildNumber(), "")
        self.assertEqual(core.GetBuildNumber(), 0)
        self.assertEqual(app.GetAboutJSONParser().GetLicenseList().size(), 0)
        app.Free()
        self.assertIsNone(app.GetCore())
        # A second Free only logs.
        app.Free()

    def test_readers_over_open_projects_read_nothing_without_projects(self):
        app = zv.zvApplication()
        app.SetHasGlfw(False)
        self.assertEqual(app.Init(), 0)
        core = app.GetCore()
        for provider in (zv.GetCombinedDataProvider(core), zv.GetProjectExtractorDataProvider(core)):
            with self.subTest(provider=provider):
                size = provider.GetSize()
                self.assertEqual((size.x, size.y, size.z), (0, 0, 0))
                self.assertEqual(provider.GetFrameCount(), 0)
                self.assertEqual(provider.ReadBlock(zv.ivec3(0, 0, 0), zv.ivec3(4, 4, 4), 0).GetDataSize(), 0)
        combined = zv.CombinedVolumeReader(core)
        combined.SetStitchMode(True)
        combined.SetSampleMagnitude(10.0)
        self.assertEqual(combined.GetSampleMagnitude(), 10.0)
        self.assertFalse(combined.HasSupportOfArbitraryReads())
        extractor = zv.ProjectExtractorReader(core)
        self.assertTrue(extractor.HasSupportOfArbitraryReads())
        # Without a source project nothing is copied.
        region = self.create_project("Region")
        zv.ProjectExtractorReader.CopyColorsToROIProject(None, region, 0, zv.IntVector([0]))
        del combined, extractor
        app.Free()

    def test_missing_arguments_are_refused(self):
        app = zv.zvApplication()
        for call in (lambda: app.OpenProjectByPath(None), lambda: app.OpenProjectByPath("Stack.zvg", None),
                     lambda: zv.Core(None), lambda: zv.Core(None, False)):
            with self.subTest(call=call):
                with self.assertRaises((TypeError, ValueError)):
                    call()
        self.assertIsNone(app.GetCore())

    def test_the_update_check_and_the_usage_session_are_exported(self):
        checker = zv.VersionChecker("local", "install-1")
        self.assertTrue(checker.IsLocalBuild())
        self.assertEqual(checker.GetBuildNumber(), 2147483647)
        self.assertEqual(checker.GetUpdateInstallerName(), "")
        # Nobody is registered to answer the question.
        self.assertEqual(checker.AskShouldUpdate(), 1)
        session = zv.UsageReporter_Session()
        session.licenseID = "install-1"
        session.buildNumber = 12
        self.assertEqual((session.licenseID, session.buildNumber, session.runTime), ("install-1", 12, 0.0))
        del checker, session

    def test_about_information_without_a_file_is_empty(self):
        parser = zv.AboutJSONParser()
        parser.ParseAboutInfo()
        self.assertEqual(list(parser.GetLicenseList()), [])
        missing = parser.GetLicenseEntry("jsoncpp")
        self.assertEqual((missing.name, missing.license, missing.website), ("", "", ""))

        # The records the host mirrors the file with.
        entry = zv.AboutLicenseEntry()
        entry.name = "jsoncpp"
        entry.license = "MIT"
        record = zv.LicenseJson()
        record.ZovistaLibs = zv.AboutLicenseList([entry])
        self.assertEqual([(e.name, e.license) for e in record.ZovistaLibs], [("jsoncpp", "MIT")])
        self.assertFalse(record.isValid)

    def test_driver_modes_and_window_states_carry_their_values(self):
        self.assertEqual((zv.ExecutionDriver.NotInitialized, zv.ExecutionDriver.Manual, zv.ExecutionDriver.Async,
                          zv.ExecutionDriver.AsyncAuto), (0, 1, 2, 3))
        self.assertEqual((zv.ExecutionDriver.RunningBackground, zv.ExecutionDriver.RunningForeground,
                          zv.ExecutionDriver.GoingToExit), (1, 4, 5))


class HostSurfaceTest(EngineTestCase):
    """Files, digests, coordinate frames and sealing, as a script reaches them."""

    def convert(self, name, volume):
        """A project converted from a 16-bit volume (z, y, x), closed again; its folder."""
        path = os.path.join(self.folder, name + ".tif")
        tifffile.imwrite(path, volume, photometric="minisblack")
        project = self.create_project(name)
        driver = zv.ConversionDriver()
        driver.SetInput(zv.OpenTIFF(path))
        driver.SetOutput(project)
        driver.Start()
        self.assertFalse(driver.HasFailed(), driver.GetFailureReason())
        del driver
        project.Close()
        return os.path.join(self.folder, "projects", name)

    def test_sha256_gives_the_standard_digest(self):
        expected = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
        self.assertEqual(zv.sha256("abc"), expected)
        hasher = zv.SHA256()
        hasher.init()
        hasher.update(b"a")
        hasher.update(bytearray(b"bc"))
        self.assertEqual(hasher.final().hex(), expected)
        self.assertEqual(zv.SHA256.DIGEST_SIZE, 32)

    def test_coordinate_frames_convert_points_and_lengths_both_ways(self):
        frame = zv.CoordinateFrame(zv.vec3(0.5, 0.5, 2), zv.vec3(100, 200, 10))
        frame.SetOrigin(zv.CoordinateFrame.BottomLeft)
        frame.SetUnits(zv.CoordinateFrame.PhysicalUnits)
        physical = frame.ToCustomFrame(zv.vec3(0, 0, 0), zv.CoordinateFrame.Center, zv.CoordinateFrame.Voxels)
        self.assertEqual((physical.x, physical.y, physical.z), (25, 50, 10))
        back = frame.FromCustomFrame(physical, zv.CoordinateFrame.Center, zv.CoordinateFrame.Voxels)
        self.assertEqual((back.x, back.y, back.z), (0, 0, 0))
        lengths = zv.CoordinateFrame(zv.vec3(1, 2, 3), zv.vec3(10, 10, 10))
        self.assertAlmostEqual(lengths.ToCustomFrame(3.0, zv.CoordinateFrame.Voxels), 6.0, places=5)
        self.assertAlmostEqual(lengths.FromCustomFrame(6.0, zv.CoordinateFrame.Voxels), 3.0, places=5)
        # The enumerations as the extension module publishes them.
        self.assertEqual((_pyzovista.CoordinateFrame_Center, _pyzovista.CoordinateFrame_BottomLeft,
                          _pyzovista.CoordinateFrame_Voxels, _pyzovista.CoordinateFrame_PhysicalUnits), (0, 1, 0, 1))
        # A project takes a frame for its imports and exports.
        project = self.create_project("Framed")
        project.SetCoordinateFrame(frame)
        with self.assertRaises((TypeError, ValueError)):
            project.SetCoordinateFrame(None)
        project.Close()

    def test_file_system_lists_copies_and_deletes_under_the_users_folders(self):
        self.assertEqual((_pyzovista.Location_Resources, _pyzovista.Location_Documents,
                          _pyzovista.Location_WorkingDir, _pyzovista.Location_InstallationDir), (0, 7, 9, 12))
        source = os.path.join(self.folder, "notes.txt")
        with open(source, "w") as file:
            file.write("a note")
        FS, Location = zv.FileSystem, zv.Location
        FS.Copy(zv.path(source), Location.WorkingDir, zv.path("notes.txt"), Location.Documents)
        self.assertTrue(FS.IsFile(zv.path("notes.txt"), Location.Documents))
        copied = FS.GetAbsolutePath(zv.path("notes.txt"), Location.Documents).string()
        self.assertTrue(copied.startswith(os.environ["HOME"]), copied)
        self.assertEqual(os.path.basename(os.path.dirname(copied)), "Zovista")
        with open(copied) as file:
            self.assertEqual(file.read(), "a note")

        names = zv.StringVector()
        self.assertTrue(FS.GetFileList(os.path.join(os.path.dirname(copied), "*.txt"), names, True))
        self.assertEqual(list(names), ["notes.txt"])
        FS.Delete(zv.path("notes.txt"), Location.Documents)
        self.assertFalse(FS.IsFile(zv.path("notes.txt"), Location.Documents))
        self.assertFalse(os.path.exists(copied))
        self.assertTrue(os.path.exists(source))
        self.assertEqual(len(FS.GenDateTimeSecStr()), len("2024-01-02_03-04-05"))

    def test_dicom_file_summaries_are_values_with_their_pixel_bytes(self):
        path = os.path.join(self.folder, "plane.bin")
        with open(path, "wb") as file:
            file.write(bytes(range(10)) + bytes(range(100, 148)))
        info = zv.DICOMFileInfo(path)
        self.assertEqual(info.m_strFileName, path)
        size = info.m_ivSize
        self.assertEqual((size.x, size.y, size.z), (0, 0, 1))
        info.m_ivSize = zv.ivec3(4, 3, 2)
        info.m_iAllocated = 16
        # Moving the pixel data recomputes its decoded size from the geometry.
        info.SetOffsetToData(10)
        self.assertEqual((info.GetOffsetToData(), info.GetDataSize()), (10, 48))
        pixels = zv.ByteVector()
        self.assertTrue(info.GetData(pixels))
        self.assertEqual(bytes(pixels), bytes(range(100, 148)))
        # Not a DICOM file: the parser says so.
        self.assertFalse(zv.DICOMReader().GetDICOMFileInfo(path, zv.DICOMFileInfo()))
        plane = zv.DICOMReader_Description()
        self.assertEqual((plane.m_width, plane.m_height, plane.m_windowWidth), (0, 0, 0))

    def test_signing_a_converted_project_marks_it_signed(self):
        folder = self.convert("Sealed", numpy.arange(16 * 16 * 4, dtype=numpy.uint16).reshape(4, 16, 16))
        self.assertFalse(zv.IsProjectSigned(zv.path(folder)))
        request = zv.GenerateKey(zv.path(folder), zv.path(self.folder))
        self.assertEqual(request.count(":"), 1)
        with open(os.path.join(self.folder, "Sealed_request.txt")) as file:
            self.assertEqual(file.read(), request)
        self.assertTrue(zv.Sign(zv.path(folder)))
        self.assertTrue(zv.IsProjectSigned(zv.path(folder)))
        # No key file in the temporary machine folders.
        self.assertFalse(zv.IsCustomKeyFileValid())

    def test_fill_table_maps_leaf_positions_to_their_paths(self):
        cases = [
            # (blocks per frame, scale): the expected table
            ((1, 1), {(0, 0, 0): 0}),
            ((9, 2), {(i & 1, (i >> 1) & 1, (i >> 2) & 1): 1 + i for i in range(8)}),
        ]
        for (count, scale), expected in cases:
            with self.subTest(count=count):
                table = zv.BrickTable()
                zv.FillTable(8, table, 0, 0, zv.ivec3(0, 0, 0), count, scale)
                self.assertEqual({(key.x, key.y, key.z): path for key, path in table.items()}, expected)

    def test_live_builder_pastes_a_pushed_frame_into_the_project(self):
        volume = numpy.zeros((4, 16, 16), dtype=numpy.uint16)
        folder = self.convert("Live", volume)
        project = zv.OpenProject(zv.path(folder))
        self.assertEqual(project.GetStatus(), zv.PS_VALID)
        builder = zv.LiveProjectBuilder(project, None)
        self.assertEqual(builder.GetLastFrameSeconds(), -1)

        frame = zv.LiveProjectBuilder_DataFrame()
        frame.dataSize = zv.ivec3(16, 16, 4)
        frame.timepointIndex = 0
        frame.channels = zv.IntVector([0])
        pushed = (numpy.arange(16 * 16 * 4, dtype=numpy.uint16) + 1).reshape(4, 16, 16)
        frame.data = pushed.tobytes()
        self.assertEqual(frame.dataByteSize, pushed.nbytes)
        builder.AddDataFrame(frame)
        deadline = time.monotonic() + 120
        while builder.GetLastFrameSeconds() < 0:
            self.assertLess(time.monotonic(), deadline, "the pushed frame is never pasted")
            time.sleep(0.01)

        block = zv.GetCustomBlock(project, 0, 0, zv.vec3(0, 0, 0), zv.vec3(16, 16, 4), True)
        read = numpy.frombuffer(block.GetData(), dtype=numpy.uint16).reshape(4, 16, 16)
        numpy.testing.assert_array_equal(read, pushed)

        # A frame whose bytes do not cover its size is refused and changes nothing.
        short = zv.LiveProjectBuilder_DataFrame()
        short.dataSize = zv.ivec3(16, 16, 4)
        short.channels = zv.IntVector([0])
        short.data = bytes(16)
        builder.AddDataFrame(short)
        block = zv.GetCustomBlock(project, 0, 0, zv.vec3(0, 0, 0), zv.vec3(16, 16, 4), True)
        numpy.testing.assert_array_equal(numpy.frombuffer(block.GetData(), dtype=numpy.uint16).reshape(4, 16, 16), pushed)
        del builder
        project.Close()

    def test_a_projects_reserver_counts_what_is_reserved_and_released(self):
        folder = self.convert("Budget", numpy.ones((4, 16, 16), dtype=numpy.uint16))
        project = zv.OpenProject(zv.path(folder))
        reserver = project.GetReserver()
        self.assertGreater(reserver.GetLimit(), 0)
        # The budget is half the available memory; beyond 32 bits it reads as the largest 32-bit size.
        with open("/proc/meminfo") as meminfo:
            available = next(int(line.split()[1]) * 1024 for line in meminfo if line.startswith("MemAvailable:"))
        if available // 2 > 5 << 30:
            self.assertEqual(reserver.GetLimit(), 0xFFFFFFFF)
        before = reserver.GetUsed()
        reserver.Reserve(4096)
        self.assertEqual(reserver.GetUsed(), before + 4096)
        reserver.Release(4096)
        self.assertEqual(reserver.GetUsed(), before)
        # A share carved out of an empty reservation holds nothing.
        self.assertIsNotNone(zv.MemoryReservation().SplitOff(0))
        del reserver
        project.Close()


class HttpServiceTest(unittest.TestCase):
    def test_settings_connections_and_the_service_cross_the_boundary(self):
        settings = zv.ConnectionSettings()
        self.assertEqual((settings.m_connectTimeout, settings.m_timeout, settings.m_dumpRequest,
                          settings.m_enableCompression, settings.m_maxConnections, settings.m_doRedirect,
                          settings.m_userAgent), (5, 20, True, True, 1, True, "Zovista"))
        self.assertEqual((zv.ConnectionSettings(7, 1).m_connectTimeout, zv.ConnectionSettings(7, 1).m_timeout), (7, 1))
        settings.m_userAgent = "Probe"
        self.assertEqual(settings.m_userAgent, "Probe")
        self.assertEqual((zv.UrlConnection.State_ERROR, zv.UrlConnection.State_IDLE, zv.UrlConnection.State_RUNNING),
                         (0, 1, 2))
        self.assertEqual((zv.UrlConnection.ErrorType_SUCCESS, zv.UrlConnection.ErrorType_COULDNT_CONNECT,
                          zv.UrlConnection.ErrorType_CONNECTION_CANCELLED), (0, 5, 8))

        # Nothing listens on port 1 of the loopback address.
        request = zv.UrlRequest()
        request.SetMethod(1)
        request.SetUrl("http://127.0.0.1:1/")
        connection = zv.UrlConnection(settings)
        self.assertEqual(connection.GetState(), zv.UrlConnection.State_ERROR)
        self.assertFalse(connection.AttachRequest(request, None))
        request.SetUrl("http://127.0.0.1:1/")
        response = zv.UrlResponse()
        self.assertTrue(connection.AttachRequest(request, response))
        self.assertTrue(connection.HasUrlRequestAttached(request))
        connection.RunRequest()
        self.assertTrue(response.HasFailed())
        self.assertEqual(connection.GetLastError(), zv.UrlConnection.ErrorType_COULDNT_CONNECT)

        service = zv.Service.GetInstance()
        service.Init(1, settings)
        queued = service.NewRequest()
        queued.SetUrl("http://127.0.0.1:1/")
        answer = service.AddRequest(queued)
        deadline = time.monotonic() + 20
        while not (answer.HasFailed() or answer.IsDone()) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertTrue(answer.HasFailed())
        self.assertEqual(answer.GetStatusCode(), 0)
        service.CancelAll()
        self.assertTrue(service.Finished())
        with self.assertRaises((TypeError, ValueError)):
            service.Cancel(None)

class ScriptingTest(EngineTestCase):
    def test_volumes_round_trip_through_numpy(self):
        # Three voxels a row: the raster pads its rows, the array does not.
        voxels = numpy.arange(2 * 2 * 3, dtype=numpy.uint8).reshape(2, 2, 3)
        raster = zv.GetRasterFromNumpyArray(voxels)
        self.assertEqual(raster.GetDataType(), zv.Raster.R8)
        self.assertEqual((raster.GetSize().x, raster.GetSize().y, raster.GetSize().z), (3, 2, 2))
        numpy.testing.assert_array_equal(zv.GetRasterAsNumpyArray(raster), voxels)
        self.assertEqual(zv.GetRasterAsNumpyArray(raster, True).shape, (2, 2, 3, 1))

        colours = numpy.random.default_rng(7).random((3, 4, 5, 3), dtype=numpy.float32)
        raster = zv.GetRasterFromNumpyArray(colours[:, ::-1])
        self.assertEqual(raster.GetDataType(), zv.Raster.RGBF)
        numpy.testing.assert_array_equal(zv.GetRasterAsNumpyArray(raster, True), colours[:, ::-1])

        self.assertFalse(zv.GetRasterFromNumpyArray(numpy.zeros((2, 2, 2), numpy.int64)).Valid())

    def start_a_viewing_engine(self):
        """`zovista view` of a small project, with its local channel in the test's folder;
        the dialer, the process, and a function that sends a request and gives the reply."""
        engine_program = os.environ.get("ZV_ZOVISTA_EXE")
        if not engine_program or not os.environ.get("DISPLAY"):
            self.skipTest("needs the host stand-in and a display")
        os.environ["ZV_IPC_FOLDER"] = os.path.join(self.folder, "channel")
        volume = os.path.join(self.folder, "tiny.tif")
        tifffile.imwrite(volume, numpy.arange(4 * 16 * 16, dtype=numpy.uint16).reshape(4, 16, 16),
                         photometric="minisblack")
        projects = os.path.join(self.folder, "projects")
        subprocess.run([engine_program, "convert", volume, "--out", projects, "--name", "tiny"], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)

        dialer = zv.NNGDialer()
        self.assertEqual(dialer.SendMessage(4, ""), -1)
        engine = subprocess.Popen([engine_program, "view", os.path.join(projects, "tiny", "tiny.zvg")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(engine.wait, timeout=60)
        self.addCleanup(engine.kill)
        deadline = time.monotonic() + 300
        while not dialer.Connect():
            self.assertIsNone(engine.poll(), "the engine ended before it listened")
            self.assertLess(time.monotonic(), deadline, "the engine never listened")
            time.sleep(0.2)

        def send(command, text):
            # The dialer prints the reply's lines on the process's standard output.
            sys.stdout.flush()
            saved = os.dup(1)
            with tempfile.TemporaryFile() as reply:
                os.dup2(reply.fileno(), 1)
                try:
                    status = dialer.SendMessage(command, text)
                finally:
                    os.dup2(saved, 1)
                    os.close(saved)
                reply.seek(0)
                return status, reply.read().decode()

        return dialer, engine, send

    def test_dialer_reaches_an_engine_started_by_the_host_stand_in(self):
        dialer, engine, send = self.start_a_viewing_engine()
        self.assertEqual(dialer.SendMessage(5, "hello\0"), 0)
        self.assertEqual(dialer.SendMessage(4, ""), 0)

    def test_the_local_channels_shut_down_closes_the_view_as_its_close_button_does(self):
        dialer, engine, send = self.start_a_viewing_engine()
        self.assertEqual(send(10, "\0"), (0, "Zovista is shutting down.\n"))
        # The window closes and the program ends as it does when the user closes it.
        self.assertEqual(engine.wait(timeout=120), 0)


class MolecularDownloaderTest(EngineTestCase):
    def test_a_structure_downloads_from_a_local_archive_into_the_cache(self):
        import re
        import sys

        pdb_text = "".join(
            "ATOM  %5d  %-3s ALA A   1       1.000   2.000   3.000  1.00 20.00           %s  \n"
            % (serial, name, element) for serial, name, element in ((1, "N", "N"), (2, "CA", "C"))) + "END\n"
        archive = os.path.join(self.folder, "archive")
        os.makedirs(os.path.join(archive, "download"))
        with open(os.path.join(archive, "download", "1abc.pdb"), "w") as out:
            out.write(pdb_text)
        for name in ("XDG_STATE_HOME",):
            if name in os.environ:
                self.addCleanup(os.environ.__setitem__, name, os.environ[name])
            else:
                self.addCleanup(os.environ.pop, name, None)
            os.environ[name] = os.path.join(self.folder, name.lower())

        # A server process of its own: the download holds the interpreter while it waits.
        server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                   "--directory", archive], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r"port (\d+)", server.stdout.readline()).group(1))
            zv.ConfigManager.SetStringVariable("structureArchiveAddress", "http://127.0.0.1:%d/download/" % port)
            zv.Service.GetInstance().Init(2)
            downloader = zv.MolecularDownloader()
            self.assertEqual(downloader.GetState(), 0)
            self.assertTrue(downloader.DownloadPDB("1abc"))
            self.assertEqual(downloader.GetState(), 3)
            self.assertEqual(downloader.GetParsingPercentage(), 100)
            self.assertFalse(downloader.DownloadPDB("../1abc"))
            self.assertEqual(downloader.GetState(), 4)
        finally:
            server.terminate()
            _, log = server.communicate(timeout=20)
        self.assertEqual(re.findall(r'"GET (\S+) HTTP', log), ["/download/1abc.pdb"])
        # Wherever the documents folder lies, inside the test's folder.
        downloads = [os.path.join(folder, "1abc.pdb") for folder, _, files in os.walk(self.folder)
                     if "1abc.pdb" in files and not folder.startswith(archive)]
        self.assertEqual(len(downloads), 1)
        with open(downloads[0]) as downloaded:
            self.assertEqual(downloaded.read(), pdb_text)
        cache = os.path.join(os.environ["XDG_STATE_HOME"], "Zovista", "1ABC.bin")
        self.assertGreater(os.path.getsize(cache), 0)

        project = self.create_project("Molecules")
        self.assertTrue(project.SetPDB("default", "1abc", zv.mat4()))
        project.EmbedPDBs("default")
        project.Close()

class Recorder(zv.IHostCallback):
    """A host's callback object that keeps what the engine tells it."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def PerformVoidCallback(self):
        self.calls.append("void")

    def PerformVoidCallbackStringArg(self, text):
        self.calls.append(text)


class HostCallbackTest(ProgramDataTestCase):
    def test_the_engine_calls_the_hosts_object_until_the_host_drops_it(self):
        library = zv.VolumeLibrary()
        recorder = Recorder()
        library.SetRemoteProjectOpenedCallback(recorder)
        library.TriggerRemoteProjectOpenedCallback("Stack")
        self.assertEqual(recorder.calls, ["Stack"])
        # Dropped by the host while the library holds it: never called again.
        del recorder
        gc.collect()
        library.TriggerRemoteProjectOpenedCallback("Again")

        # The configuration store takes an object for its changes, and None clears it.
        zv.ConfigManager.SetVariableChangedCallback(Recorder())
        zv.ConfigManager.SetVariableChangedCallback(None)

        # The request to close the engine reaches the host.
        core = zv.Core()
        closing = Recorder()
        core.SetCloseZovistaFromLayoutManagerCallback(closing)
        core.CloseZovistaFromLayoutManager()
        self.assertEqual(closing.calls, ["void"])
        core.SetCloseZovistaFromLayoutManagerCallback(None)
        core.CloseZovistaFromLayoutManager()
        self.assertEqual(closing.calls, ["void"])

    # The engine with its window, in a process of its own: its start leaves process-wide
    # state (render settings, the window system) that later tests must not see.
    ENGINE_WITH_A_LINK = """
import json, os, subprocess, sys, time
import pyzovista as zv

class Recorder(zv.IHostCallback):
    def __init__(self):
        super().__init__()
        self.calls = []
    def PerformVoidCallbackStringArg(self, text):
        self.calls.append(text)

driver = zv.ExecutionDriver()
started = driver.Initialize(False)
links = driver.GetApp().GetCore().GetDDEHandler()
recorder = Recorder()
links.SetGalleryLinkCallback(recorder)
links.SetGalleryCheckEnabled(True)
sender = subprocess.Popen([os.environ["ZV_ZOVISTA_EXE"], "link", sys.argv[1]], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
# The engine reads links between frames: it runs frames while the sender waits.
deadline = time.monotonic() + 20
while sender.poll() is None and time.monotonic() < deadline:
    driver.Update()
_, error = sender.communicate(timeout=10)
for _ in range(2):
    driver.Update()
driver.Terminate()
print(json.dumps({"started": started, "sent": sender.returncode, "error": error, "calls": recorder.calls}))
"""

    @unittest.skipUnless(os.environ.get("DISPLAY"), "the engine's window needs a display")
    def test_a_sample_data_link_from_the_desktop_reaches_the_hosts_object(self):
        link = "::gallery::https://example.org/samples/cells"
        environment = dict(os.environ, ZV_IPC_FOLDER=os.path.join(self.folder, "ipc"))
        engine = subprocess.run([sys.executable, "-c", self.ENGINE_WITH_A_LINK, link], env=environment,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(engine.returncode, 0, engine.stderr)
        result = json.loads(engine.stdout.strip().splitlines()[-1])
        self.assertEqual(result["started"], 0)
        self.assertEqual(result["sent"], 0, result["error"])
        self.assertEqual(result["calls"], [link])

class CaptureTest(ProgramDataTestCase):
    # The engine with its window, in a process of its own, runs frames while the host's
    # receivers take photos through Core's capture manager.
    ENGINE_WITH_RECEIVERS = """
import json, sys, zlib
import pyzovista as zv

class Photo(zv.CaptureReciever):
    def __init__(self, width, height, fail=False):
        super().__init__()
        self.size, self.fail, self.frames, self.done, self.picture = zv.ivec2(width, height), fail, [], False, None
    def Update(self, dt):
        pass
    def PushFrame(self, frame):
        if self.fail:
            raise RuntimeError("the host's receiver failed")
        size = frame.GetSize()
        self.frames.append([size.x, size.y])
        if size.x > 0:
            self.picture = frame
        self.done = True
    def IsFrameNeeded(self):
        return True
    def IsDone(self):
        return self.done
    def IsOffscreen(self):
        return True
    def GetSize(self):
        return self.size
    def IsAlphaNeeded(self):
        return False
    def GetNextFrameTime(self):
        return -1.0

class Arrived(zv.IHostCallback):
    def __init__(self):
        super().__init__()
        self.calls = 0
    def PerformVoidCallback(self):
        self.calls += 1

def png_size(data):
    # Width and height from the header; the rows must inflate to exactly that much RGB.
    assert data[:8] == b"\\x89PNG\\r\\n\\x1a\\n"
    width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
    at, idat = 8, b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    return [width, height, len(zlib.decompress(idat)) == height * (1 + width * 3)]

driver = zv.ExecutionDriver()
result = {"started": driver.Initialize(False)}
# Frames are drawn in the foreground only.
driver.BringForeground()
capture = driver.GetApp().GetCore().GetCaptureManager()

def run(receiver, frames=3):
    capture.SetReciever(receiver)
    for _ in range(frames):
        driver.Update()
    return capture.GetCaptureReceiver() is None

photo = Photo(64, 48)
result["photo released"] = run(photo)
result["photo frames"] = photo.frames
png = bytes(zv.Raster2PNG(photo.picture))
result["png"] = png_size(png)
zv.WritePngFile(photo.picture, "photo.png", zv.Location.LocalAppData, False)
with open(sys.argv[1], "rb") as written:
    result["written"] = png_size(written.read())

failing = Photo(32, 32, fail=True)
result["failing released"] = run(failing)
after = Photo(16, 16)
result["after a failure"] = [run(after), after.frames]

for width, height in ((-1, 5), (100000, 100000)):
    refused = Photo(width, height)
    result["refused %d" % width] = [run(refused), [f for f in refused.frames if f[0] > 0]]

arrived = Arrived()
result["callback released"] = run(zv.FrameCallbackReceiver(zv.ivec2(40, 30), False, arrived))
last = capture.GetLastRaster().GetSize()
result["callback"] = [arrived.calls, last.x, last.y]
for call in (lambda: zv.Raster2PNG(None), lambda: zv.WritePngFile(photo.picture, None, zv.Location.LocalAppData)):
    try:
        call()
        result.setdefault("refused nulls", []).append(False)
    except (TypeError, ValueError):
        result.setdefault("refused nulls", []).append(True)
driver.Terminate()
print(json.dumps(result))
"""

    @unittest.skipUnless(os.environ.get("DISPLAY"), "the engine's window needs a display")
    def test_the_hosts_receivers_take_photos_and_a_failing_one_is_let_go(self):
        written = os.path.join(os.environ["XDG_DATA_HOME"], "Zovista", "photo.png")
        environment = dict(os.environ, ZV_IPC_FOLDER=os.path.join(self.folder, "ipc"))
        engine = subprocess.run([sys.executable, "-c", self.ENGINE_WITH_RECEIVERS, written], env=environment,
                                capture_output=True, text=True, timeout=180)
        self.assertEqual(engine.returncode, 0, engine.stderr)
        result = json.loads(engine.stdout.strip().splitlines()[-1])
        self.assertEqual(result["started"], 0)
        self.assertTrue(result["photo released"])
        self.assertEqual(result["photo frames"], [[64, 48]])
        self.assertEqual(result["png"], [64, 48, True])
        self.assertEqual(result["written"], [64, 48, True])
        self.assertTrue(result["failing released"])
        self.assertIn("RuntimeError: the host's receiver failed", engine.stderr)
        self.assertEqual(result["after a failure"], [True, [[16, 16]]])
        self.assertEqual(result["refused -1"], [True, []])
        self.assertEqual(result["refused 100000"], [True, []])
        self.assertTrue(result["callback released"])
        self.assertEqual(result["callback"], [1, 40, 30])
        self.assertEqual(result["refused nulls"], [True, True])


class KeyFrameTest(ProgramDataTestCase):
    # The engine with its window, in a process of its own, opens a project and drives
    # Core's key-frame time line through the exported manager and its tracks.
    ENGINE_WITH_KEY_FRAMES = """
import json, sys
import pyzovista as zv

driver = zv.ExecutionDriver()
result = {"started": driver.Initialize(False)}
driver.BringForeground()
app = driver.GetApp()
core = app.GetCore()
cards = core.GetCardManager()

def frames_until(done, limit=600):
    for _ in range(limit):
        if done():
            return True
        driver.Update()
    return done()

def performance():
    settings = json.loads(cards.CreateCard().m_shaderSettings)
    return float(settings["Renders"][settings["ActiveRenderer"]]["Sliders"]["u_performance"])

def keys_of(track):
    return sorted([start, hold] for start, hold in track.GetKeyFrames().items())

def span(manager):
    found = manager.GetKeyFrameTime(1)
    return [found.start, found.hold]

result["opened"] = app.OpenProjectByPath(sys.argv[1]) and frames_until(lambda: core.GetCurrentProject() is not None)
keys = core.GetKeyFrameManager()
# The window coming to the foreground with a project starts the intro; the host stops it.
keys.SetPlayIntroSequence(False)
user = keys.GetKeyFrameTrack(1)
user.AddKeyFrameWithState(1000, 500, True)
user.AddKeyFrameWithState(3000, 0, True)
result["end"] = [keys.GetEndTime(), user.GetEndTime()]
keys.SetTime(0, False)
steps = []
for forward in (True, True, True, False, False):
    keys.JumpTimeToKeyFrame(1, forward)
    steps.append([keys.GetTime(), span(keys)])
result["jumps"] = steps
# From the key at 1000: a drag of 300 ms takes the key at 3000 along.
keys.SetTime(1000, False)
keys.SetTimeAndMoveKeyFrame(1, 1300)
result["dragged"] = [keys.GetTime(), keys.GetLastTime(), keys_of(user)]
result["overlap refused"] = user.MoveKeyFrame(1300, 3000, 500)
keys.DeleteCurrentKeyFrame(1)
result["deleted"] = keys_of(user)
result["no track"] = [keys.GetKeyFrameTrack(2) is None, keys.GetKeyFrameTrack(-1) is None]
keys.SetTime(1234, False)
keys.SetPlayKeyFrameSequence(False)
result["stopped at"] = keys.GetTime()
keys.SetAreMenusDirty(True, False)
result["menus dirty"] = list(keys.GetAreMenusDirty())
keys.SetPlayIntroSequence(True)
keys.ResetCameraTransformation()
result["intro after reset"] = keys.GetPlayIntroSequence()

# A saved view with a coarser "Performance" gives the project a value to save and restore.
def show_performance(value):
    card = cards.CreateCard()
    settings = json.loads(card.m_shaderSettings)
    settings["Renders"][settings["ActiveRenderer"]]["Sliders"]["u_performance"] = str(value)
    card.m_shaderSettings = json.dumps(settings)
    cards.RestoreState(card, False, False)
    return frames_until(lambda: core.GetCurrentProject() is not None and performance() == float(value))

result["restored"] = show_performance(3)
project = core.GetCurrentProject()
keys.SaveStrideAndFoveation(project)
saved = performance()
keys.RecoverStrideAndFoveation(project)
result["performance"] = [saved, performance()]

# The rest of the manager's and the tracks' operations, each with what it does.
camera = keys.GetKeyFrameTrack(0)
user.AddKeyFrameWithState(700, 0, True)
keys.SetPlayKeyFrameSequence(True)
keys.SetAreMenusDirty(False, False)
keys.SetTime(700, False)
keys.ResetUserKeyFrames()
result["reset"] = [keys_of(user), keys.GetTotalTime(), keys.GetPlayKeyFrameSequence(), keys.GetTime(),
                   list(keys.GetAreMenusDirty())]
keys.SetTime(20000, False)
result["total"] = keys.GetTotalTime()
# Taking the previous key's camera on an empty track adds nothing and ends the choice.
keys.SetUsePrevCamera(True)
chosen = keys.GetUsePrevCamera()
user.AddKeyFrameWithState(500, 0, True)
result["previous camera"] = [chosen, keys.GetUsePrevCamera(), keys_of(user)]
# Camera keys from the host's matrices on track 0; keys of the scene as it is on track 1.
camera.AddKeyFrame(9000, 0, zv.mat4())
camera.Clear()
result["cleared"] = keys_of(camera)
camera.AddKeyFrame(0, 0, zv.mat4())
camera.AddKeyFrame(4000, 250, zv.mat4())
user.AddKeyFrameWithState(1000, 0, True)
user.AddKeyFrameWithState(2000, 100, True)
result["added"] = [keys_of(camera), keys_of(user)]
result["track spans"] = [[found.start, found.hold] for found in
                         (user.GetKeyFrameTime(2050), user.GetKeyFrameTime(1500), camera.GetKeyFrameTime(4100))]
user.DeleteKeyFrame(1000)
user.DeleteKeyFrame(1500)
camera.DeleteKeyFrame(0)
result["deleted keys"] = [keys_of(camera), keys_of(user)]
# Switched off, the time line stands still; playing switches it on, and each update
# moves the time on and starts over after the last key.
keys.SetAreKeyFramesActive(False)
keys.SetTime(1000, False)
keys.Update(0.5)
result["inactive"] = [keys.GetAreKeyFramesActive(), keys.GetTime()]
keys.SetPlayKeyFrameSequence(True)
result["playing"] = [keys.GetPlayKeyFrameSequence(), keys.GetAreKeyFramesActive()]
keys.Update(0.25)
moved = keys.GetTime()
keys.Update(1.0)
result["updated"] = [moved, keys.GetTime()]
keys.SetPlayKeyFrameSequence(False)
keys.SetAreKeyFramesActive(False)
# The user's track reads its keys from the store it is given: none from an empty one,
# its own back from the project's.
keys.InjectDB(zv.DBAccessor())
stores = [keys_of(user)]
shared = zv.OpenProject(zv.path(sys.argv[1]))
keys.InjectDB(shared.GetDBAccessor())
stores.append(keys_of(user))
del shared
result["stores"] = stores
# A key of the scene holds the render's sliders: applying it puts them back.
user.AddKeyFrameWithState(3000, 0, True)
changed = show_performance(2)
user.ApplyKeyFrame(3000)
result["applied"] = [changed, frames_until(lambda: performance() == 3.0)]
# A capture in high quality renders at the finest setting and puts the user's back
# when it ends, on a whole tenth of a second.
keys.SetShouldStartCapture(True)
requested = keys.GetShouldStartCapture()
keys.SetShouldStartCapture(False)
result["start capture"] = [requested, keys.GetShouldStartCapture()]
zv.ConfigManager.SetBoolVariable("useHighDataQuality", True)
keys.SetTime(1234, False)
keys.SetIsCapturing(True)
during = [keys.GetIsCapturing(), performance()]
keys.SetIsCapturing(False)
result["capturing"] = [during, [keys.GetIsCapturing(), performance(), keys.GetTime()]]
zv.ConfigManager.SetBoolVariable("useHighDataQuality", False)
# The spin's pivot handle, drawn for a few frames, and its axis in the project's space.
keys.SetShowRotationHandle(True)
frames_until(lambda: False, 3)
keys.SetShowRotationHandle(False)
axis = keys.GetRotationDirection()
result["axis length"] = round((axis.x ** 2 + axis.y ** 2 + axis.z ** 2) ** 0.5, 4)
# Deleting every key empties the user's track and the region of interest, keeps the
# camera keys and starts the time over.
regions = core.GetCurrentProject().GetROIManager()
regions.SetRoiBB(zv.vec3(-1000, -1000, -1000), zv.vec3(1000, 1000, 1000), True)
box = regions.GetROIDimensions()
boxed = box.x > 0 and box.y > 0 and box.z > 0
keys.SetTime(2500, False)
keys.DeleteAllKeyFrames()
box = regions.GetROIDimensions()
result["deleted all"] = [keys_of(user), keys_of(camera), keys.GetTime(), keys.GetLastTime(), boxed,
                         [box.x, box.y, box.z]]
refusals = []
for call in (lambda: keys.SaveStrideAndFoveation(None), lambda: keys.RecoverStrideAndFoveation(None)):
    try:
        call()
        refusals.append("called")
    except ValueError as error:
        refusals.append(str(error))
# A handle of a project that was closed is no longer one of Core's.
app.CloseOpenedProject()
try:
    keys.SaveStrideAndFoveation(project)
    refusals.append("called")
except RuntimeError as error:
    refusals.append(str(error))
result["refusals"] = refusals
# The region store the host kept outlives its project and no longer reaches it.
regions.SetRoiBB(zv.vec3(0, 0, 0), zv.vec3(1, 2, 3), True)
box = regions.GetROIDimensions()
result["kept region store"] = [box.x, box.y, box.z]
del regions
axis = keys.GetRotationDirection()
result["axis without a project"] = [axis.x, axis.y, axis.z]
driver.Terminate()
print(json.dumps(result))
"""

    @unittest.skipUnless(os.environ.get("DISPLAY"), "the engine's window needs a display")
    def test_the_host_drives_every_operation_of_the_time_line_and_its_tracks(self):
        volume = os.path.join(self.folder, "tiny.tif")
        tifffile.imwrite(volume, numpy.arange(8 * 8 * 8, dtype=numpy.uint8).reshape(8, 8, 8),
                         photometric="minisblack")
        project = self.create_project("tiny")
        conversion = zv.ConversionDriver()
        conversion.SetInput(zv.OpenTIFF(volume))
        conversion.SetOutput(project)
        conversion.Start()
        self.assertFalse(conversion.HasFailed(), conversion.GetFailureReason())
        del conversion
        project.Close()

        environment = dict(os.environ, ZV_IPC_FOLDER=os.path.join(self.folder, "ipc"))
        engine = subprocess.run([sys.executable, "-c", self.ENGINE_WITH_KEY_FRAMES,
                                 os.path.join(self.folder, "projects", "tiny", "tiny.zvg")],
                                env=environment, capture_output=True, text=True, timeout=300)
        self.assertEqual(engine.returncode, 0, engine.stderr)
        result = json.loads(engine.stdout.strip().splitlines()[-1])
        expected = {
            "started": 0,
            "opened": True,
            "end": [3000, 3000],
            # Forward to each key and round to the first; back round to the last.
            "jumps": [[1000, [1000, 500]], [3000, [3000, 0]], [1000, [1000, 500]], [3000, [3000, 0]],
                      [1000, [1000, 500]]],
            "dragged": [1300, 1000, [[1300, 500], [3300, 0]]],
            "overlap refused": False,
            "deleted": [[3300, 0]],
            "no track": [True, True],
            "stopped at": 1200,
            "menus dirty": [True, False],
            "intro after reset": False,
            "restored": True,
            # The capture renders at the render's finest setting; afterwards the user's returns.
            "performance": [1.0, 3.0],
            "reset": [[], 10000, False, 0, [True, True]],
            "total": 20500,
            "previous camera": [True, False, []],
            "cleared": [],
            "added": [[[0, 0], [4000, 250]], [[1000, 0], [2000, 100]]],
            # A key covers its start to the end of its hold; the time between keys is no key's.
            "track spans": [[2000, 100], [-1, -1], [4000, 250]],
            "deleted keys": [[[4000, 250]], [[2000, 100]]],
            "inactive": [False, 1000],
            "playing": [True, True],
            "updated": [1250, 0],
            "stores": [[], [[2000, 100]]],
            "applied": [True, True],
            "start capture": [True, False],
            "capturing": [[True, 1.0], [False, 3.0, 1200]],
            "axis length": 1.0,
            "deleted all": [[], [[4000, 250]], 0, 2500, True, [0.0, 0.0, 0.0]],
            "axis without a project": [0.0, 0.0, 0.0],
            "kept region store": [1.0, 2.0, 3.0],
            "refusals": ["Attempt to dereference null VoxelProject"] * 2 +
                        ["KeyFrameManager::SaveStrideAndFoveation: the project is neither the current nor the "
                         "attached project"],
        }
        for key, value in expected.items():
            self.assertEqual(result[key], value, key)


if __name__ == "__main__":
    unittest.main()
