#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "pythonbridge/CapturedOutput.h"
#include "pythonbridge/PythonBridge.h"

#include <mutex>
#include <string>

namespace
{
std::mutex s_capturedMutex;
std::string s_captured;

PyObject* LoggerWrite(PyObject* /*module*/, PyObject* args)
{
    const char* text = nullptr;
    Py_ssize_t length = 0;
    if (!PyArg_ParseTuple(args, "s#", &text, &length))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(s_capturedMutex);
        s_captured.append(text, static_cast<size_t>(length));
    }
    Py_RETURN_NONE;
}

PyObject* LoggerFlush(PyObject* /*module*/, PyObject* /*args*/)
{
    Py_RETURN_NONE;
}

PyMethodDef s_loggerMethods[] = {
    {"write", LoggerWrite, METH_VARARGS, "doc for write"},
    {"flush", LoggerFlush, METH_VARARGS, "doc for flush"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef s_loggerModule = {
    PyModuleDef_HEAD_INIT, "logger", "doc for logger", -1, s_loggerMethods, nullptr, nullptr, nullptr, nullptr,
};
} // namespace

extern "C" PyObject* PyInit_logger()
{
    PyObject* module = PyModule_Create2(&s_loggerModule, 3);
    if (!module)
        return nullptr;
    PySys_SetObject("stdout", module);
    PySys_SetObject("stderr", module);
    return module;
}

namespace PyZovista
{
std::string GetCapturedOutput()
{
    std::lock_guard<std::mutex> lock(s_capturedMutex);
    return s_captured;
}
} // namespace PyZovista
