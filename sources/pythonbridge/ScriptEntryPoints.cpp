#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "pythonbridge/PythonBridge.h"
#include "pythonbridge/PythonSession.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/FileSystem.h"

void InitSkimage()
{
    PythonSession session(false);
    const std::string folder = TQ::FileSystem::GetAbsolutePath("python", TQ::Location::InstallationDir).string();
    PyObject* path = PySys_GetObject("path"); // borrowed
    PyObject* entry = PyUnicode_DecodeFSDefault(folder.c_str());
    if (!path || !PyList_Check(path) || !entry || PyList_Append(path, entry) != 0)
        PyErr_Print();
    Py_XDECREF(entry);
}

namespace PyZovista
{
std::string RunPythonScript(const std::string& /*script*/, const std::vector<std::string>& /*arguments*/)
{
    return {};
}
} // namespace PyZovista

std::string GetPackageVersionString(std::string /*packageName*/)
{
    return {};
}

Raster SLIC(const Raster& /*image*/, const Raster& /*mask*/, const glm::vec3& /*spacing*/, float /*compactness*/,
            int /*segments*/)
{
    return Raster();
}
