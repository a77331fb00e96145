#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "pythonbridge/CapturedOutput.h"
#include "pythonbridge/PythonBridge.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The test's own use of the interpreter, under its lock. Starts one when none runs,
// as the bridge would, and gives the lock back between uses.
class Gil
{
public:
    Gil()
    {
        if (!Py_IsInitialized())
        {
            Py_Initialize();
            PyEval_SaveThread();
        }
        m_state = PyGILState_Ensure();
    }
    ~Gil() { PyGILState_Release(m_state); }
    Gil(const Gil&) = delete;
    Gil& operator=(const Gil&) = delete;

private:
    PyGILState_STATE m_state;
};

// Evaluates an expression in __main__ (with numpy imported and `a` bound to the
// given object); a new reference, or null after printing the error.
PyObject* Evaluate(const std::string& expression, PyObject* a = nullptr)
{
    Gil gil;
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* imported = PyRun_String("import numpy", Py_file_input, globals, globals);
    Py_XDECREF(imported);
    PyDict_SetItemString(globals, "a", a ? a : Py_None);
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (!result)
        PyErr_Print();
    // The object is the caller's again, and goes when the caller lets it go.
    PyDict_DelItemString(globals, "a");
    return result;
}

std::string Text(const std::string& expression, PyObject* a = nullptr)
{
    PyObject* result = Evaluate(expression, a);
    Gil gil;
    std::string text = "<error>";
    if (PyObject* str = result ? PyObject_Str(result) : nullptr)
    {
        text = PyUnicode_AsUTF8(str);
        Py_DECREF(str);
    }
    Py_XDECREF(result);
    return text;
}

void Release(PyObject* object)
{
    Gil gil;
    Py_XDECREF(object);
}

// The pending Python error as "Type: message", cleared; empty when none is pending.
std::string TakeError()
{
    Gil gil;
    if (!PyErr_Occurred())
        return {};
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    std::string text = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    if (PyObject* str = value ? PyObject_Str(value) : nullptr)
    {
        text += std::string(": ") + PyUnicode_AsUTF8(str);
        Py_DECREF(str);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

Raster FromArray(const std::string& expression)
{
    PyObject* array = Evaluate(expression);
    Raster raster = GetRasterFromNumpyArray(array);
    Release(array);
    return raster;
}

// Row bytes as a raster keeps them: padded to four.
uint64_t RowBytes(const Raster& raster)
{
    return (raster.GetSize().x * raster.GetBytesPerVoxel() + 3) / 4 * 4;
}
} // namespace

// Without the channel axis only a single-channel raster has a form: one of two or
// more channels is refused by name, as a (z, y, x) array would mix its channels.
TEST(PythonBridge, RasterBecomesAnArrayOfItsTypeWithOrWithoutTheChannelAxis)
{
    struct Case
    {
        Raster::DataType type;
        glm::ivec3 size;
        const char* dtype;
        const char* shapeWithChannels;
        const char* shapeWithout; // null: refused
    };
    const std::vector<Case> cases = {
        {Raster::RGB8, {4, 2, 1}, "uint8", "(1, 2, 4, 3)", nullptr},
        {Raster::R16, {3, 2, 2}, "uint16", "(2, 2, 3, 1)", "(2, 2, 3)"},
        {Raster::RGBA32, {2, 1, 1}, "uint32", "(1, 1, 2, 4)", nullptr},
        {Raster::RGF, {1, 1, 3}, "float32", "(3, 1, 1, 2)", nullptr},
        {Raster::RHF, {5, 1, 1}, "float16", "(1, 1, 5, 1)", "(1, 1, 5)"},
    };
    for (const Case& test : cases)
    {
        const Raster raster = Raster::ConstructEmpty(test.type, test.size);
        PyObject* with = PyZovista::GetRasterAsNumpyArray(raster, true);
        EXPECT_EQ(Text("a.shape", with), test.shapeWithChannels) << test.type;
        EXPECT_EQ(Text("a.dtype.name", with), test.dtype) << test.type;
        EXPECT_EQ(Text("a.flags.c_contiguous and a.flags.writeable", with), "True") << test.type;
        Release(with);

        PyObject* without = PyZovista::GetRasterAsNumpyArray(raster);
        if (test.shapeWithout)
        {
            EXPECT_EQ(Text("a.shape", without), test.shapeWithout) << test.type;
        }
        else
        {
            EXPECT_EQ(without, nullptr) << test.type;
            const int channels = RasterTypes::ChannelCount(test.type);
            EXPECT_EQ(TakeError().rfind("ValueError: the raster has " + std::to_string(channels) + " channels", 0), 0u)
                << test.type;
        }
        EXPECT_EQ(TakeError(), "") << test.type;
        Release(without);
    }

    // The samples of a two-channel raster land on their channels.
    Raster pair = Raster::ConstructEmpty(Raster::RG8, glm::ivec3(4, 1, 1));
    for (int x = 0; x < 4; ++x)
    {
        pair.GetData()[2 * x] = static_cast<uint8_t>(x + 1);
        pair.GetData()[2 * x + 1] = static_cast<uint8_t>(10 * (x + 1));
    }
    PyObject* array = PyZovista::GetRasterAsNumpyArray(pair, true);
    EXPECT_EQ(Text("a[0, 0, :, 0].tolist(), a[0, 0, :, 1].tolist()", array), "([1, 2, 3, 4], [10, 20, 30, 40])");
    Release(array);
}

TEST(PythonBridge, ArrayBecomesARasterOfItsTypeAndReversedSize)
{
    struct Case
    {
        const char* array;
        Raster::DataType type;
        glm::ivec3 size;
    };
    const std::vector<Case> cases = {
        {"numpy.zeros((10, 20, 30), numpy.float32)", Raster::RF, {30, 20, 10}},
        {"numpy.zeros((5, 6, 8, 2), numpy.uint16)", Raster::RG16, {8, 6, 5}},
        {"numpy.zeros((2, 3, 4), numpy.float16)", Raster::RHF, {4, 3, 2}},
        {"numpy.zeros((1, 2, 3, 3), numpy.uint8)", Raster::RGB8, {3, 2, 1}},
        {"numpy.zeros((1, 1, 2, 4), numpy.uint32)", Raster::RGBA32, {2, 1, 1}},
    };
    for (const Case& test : cases)
    {
        const Raster raster = FromArray(test.array);
        EXPECT_TRUE(raster.Valid()) << test.array;
        EXPECT_EQ(raster.GetDataType(), test.type) << test.array;
        EXPECT_EQ(raster.GetSize(), test.size) << test.array;
    }
}

TEST(PythonBridge, ArraysOutsideTheTableAreRefusedWithALogLine)
{
    const std::vector<const char*> refused = {
        "numpy.ones((2, 2, 2), numpy.int64)",    // element type without a raster type
        "numpy.ones((1, 2, 2, 5), numpy.uint8)", // five channels
        "numpy.ones((4, 4), numpy.uint8)",       // no depth axis
        "numpy.ones((1, 1, 2, 2, 2), numpy.uint8)",
        "[[[1]]]", // not an array
    };
    for (const char* array : refused)
    {
        ZvTest::LogCapture log;
        const Raster raster = FromArray(array);
        EXPECT_FALSE(raster.Valid()) << array;
        EXPECT_EQ(raster.GetDataSize(), 0u) << array;
        EXPECT_TRUE(log.Contains("E: ")) << array;
    }
}

TEST(PythonBridge, VoxelsRoundTripExactlyWhateverTheRowPaddingOrTheArraysStrides)
{
    // Three one-byte voxels a row: the raster pads each row to four bytes.
    Raster raster = Raster::ConstructEmpty(Raster::R8, glm::ivec3(3, 2, 2));
    std::memset(raster.GetData(), 0xEE, raster.GetDataSize());
    std::string dense;
    for (int row = 0; row < 4; ++row)
    {
        for (int x = 0; x < 3; ++x)
        {
            raster.GetData()[row * RowBytes(raster) + x] = static_cast<uint8_t>(10 * row + x);
            dense += static_cast<char>(10 * row + x);
        }
    }
    PyObject* array = PyZovista::GetRasterAsNumpyArray(raster);
    EXPECT_EQ(Text("a.shape", array), "(2, 2, 3)");
    EXPECT_EQ(Text("list(a.flatten())", array), "[0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32]");
    const Raster back = GetRasterFromNumpyArray(array);
    Release(array);
    ASSERT_TRUE(back.Valid());
    for (int row = 0; row < 4; ++row)
    {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.GetData()[row * RowBytes(back) + x], raster.GetData()[row * RowBytes(raster) + x]);
    }

    // Every other column of a C array, and the same values stored big-endian.
    for (const char* view : {"numpy.arange(48, dtype=numpy.uint16).reshape(2, 3, 8)[:, :, ::2]",
                             "numpy.arange(48, dtype=numpy.uint16).reshape(2, 3, 8)[:, :, ::2].astype('>u2')"})
    {
        const Raster strided = FromArray(view);
        ASSERT_TRUE(strided.Valid()) << view;
        ASSERT_EQ(strided.GetSize(), glm::ivec3(4, 3, 2));
        for (int z = 0; z < 2; ++z)
        {
            for (int y = 0; y < 3; ++y)
            {
                for (int x = 0; x < 4; ++x)
                {
                    uint16_t value = 0;
                    std::memcpy(&value, strided.GetData() + (z * 3 + y) * RowBytes(strided) + x * 2, 2);
                    EXPECT_EQ(value, z * 24 + y * 8 + 2 * x) << view;
                }
            }
        }
    }
}

TEST(PythonBridge, CallsWithoutARunningInterpreterStartOneThatStaysForTheirArrays)
{
    if (Py_IsInitialized())
        GTEST_SKIP() << "an earlier test of this process started the interpreter";
    const Raster raster = Raster::ConstructEmpty(Raster::RG8, glm::ivec3(2, 2, 2));
    PyObject* first = PyZovista::GetRasterAsNumpyArray(raster, true);
    PyObject* second = PyZovista::GetRasterAsNumpyArray(raster, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Py_IsInitialized());
    EXPECT_EQ(Text("a.shape", first), "(2, 2, 2, 2)");
    EXPECT_EQ(Text("a.sum()", second), "0");
    Release(first);
    Release(second);
}

TEST(PythonBridge, WhatAScriptPrintsCollectsInTheCapturedOutput)
{
    Gil gil;
    PyObject* logger = PyInit_logger();
    ASSERT_NE(logger, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PyRun_SimpleString("print('hello')\nimport sys\nsys.stderr.write('oops\\n')\nsys.stdout.flush()\n"
                       "raise ValueError('bad')\n");
    const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    PyRun_SimpleString("import sys\nsys.stdout = sys.__stdout__\nsys.stderr = sys.__stderr__\n");
    Py_DECREF(logger);
    const std::string captured = PyZovista::GetCapturedOutput();
    EXPECT_NE(captured.find("hello\noops\n"), std::string::npos) << captured;
    EXPECT_NE(captured.find("ValueError: bad"), std::string::npos) << captured;
    EXPECT_EQ(console, "");
}

TEST(PythonBridge, EntryPointsWithoutAnImplementationAnswerEmpty)
{
    EXPECT_EQ(PyZovista::RunPythonScript("print(1)", {"a", "b"}), "");
    EXPECT_EQ(GetPackageVersionString("numpy"), "");
    const Raster image = Raster::ConstructEmpty(Raster::R8, glm::ivec3(4, 4, 4));
    const Raster segments = SLIC(image, image, glm::vec3(1.0f), 0.1f, 10);
    EXPECT_EQ(segments.GetSize(), glm::ivec3(0, 0, 0));
    EXPECT_FALSE(segments.Valid());

    InitSkimage();
    InitSkimage();
    EXPECT_EQ(Text("[p for p in __import__('sys').path if p.endswith('/python')][-2:] == "
                   "__import__('sys').path[-2:]"),
              "True");
}
