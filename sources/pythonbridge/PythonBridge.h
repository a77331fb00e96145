#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class Raster;

// Python's object type, without Python's headers.
struct _object;
typedef struct _object PyObject;

// The engine's data and a Python interpreter: rasters and numpy arrays in both
// directions, the application's own "python" folder on the module search path, and
// the entry points of scripted analysis. Each runs on the caller's thread; when an
// interpreter runs, the caller holds it. Without one, the first call starts one,
// which then stays running for the arrays it handed out.
namespace PyZovista
{
// A new array (z, y, x), or (z, y, x, channel) with the channel axis, that owns a
// dense copy of the voxels; None (a new reference) when numpy is missing or the
// raster's bytes do not match its size. A raster of two or more channels needs the
// channel axis: without it, null with Python's ValueError naming the channel count.
PyObject* GetRasterAsNumpyArray(const Raster& raster, bool withChannelAxis = false);
// Runs nothing; an empty text.
std::string RunPythonScript(const std::string& script, const std::vector<std::string>& arguments);
} // namespace PyZovista

// A raster of the array's element type and channel count (the last of four axes),
// with a copy of its voxels. An invalid raster, with a log line, for anything that is
// not an array of three or four axes of uint8, uint16, uint32, float32 or float16
// with one to four channels.
Raster GetRasterFromNumpyArray(PyObject* array);
// Appends the installation's "python" folder to sys.path (again on every call).
void InitSkimage();
// An empty text.
std::string GetPackageVersionString(std::string packageName);
// An empty raster.
Raster SLIC(const Raster& image, const Raster& mask, const glm::vec3& spacing, float compactness, int segments);

// The "logger" module: its "write" collects all that a script prints or reports, in
// place of the console. Creating it makes it sys.stdout and sys.stderr.
extern "C" PyObject* PyInit_logger();
