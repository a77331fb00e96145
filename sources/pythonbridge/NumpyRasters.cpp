#include "pythonbridge/NumpyApi.h"

#include "pythonbridge/PythonBridge.h"
#include "pythonbridge/PythonSession.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
// The numpy element type and channel count of every raster type, in the order of
// Raster::DataType.
struct ElementKind
{
    Raster::DataType type;
    int numpyType;
    int channels;
};

const ElementKind kKinds[] = {
    {Raster::R8, NPY_UINT8, 1},     {Raster::R16, NPY_UINT16, 1},    {Raster::R32, NPY_UINT32, 1},
    {Raster::RG8, NPY_UINT8, 2},    {Raster::RG16, NPY_UINT16, 2},   {Raster::RG32, NPY_UINT32, 2},
    {Raster::RGB8, NPY_UINT8, 3},   {Raster::RGB16, NPY_UINT16, 3},  {Raster::RGB32, NPY_UINT32, 3},
    {Raster::RGBA8, NPY_UINT8, 4},  {Raster::RGBA16, NPY_UINT16, 4}, {Raster::RGBA32, NPY_UINT32, 4},
    {Raster::RF, NPY_FLOAT32, 1},   {Raster::RGF, NPY_FLOAT32, 2},   {Raster::RGBF, NPY_FLOAT32, 3},
    {Raster::RGBAF, NPY_FLOAT32, 4}, {Raster::RHF, NPY_FLOAT16, 1},  {Raster::RGHF, NPY_FLOAT16, 2},
    {Raster::RGBHF, NPY_FLOAT16, 3}, {Raster::RGBAHF, NPY_FLOAT16, 4},
};

const ElementKind* FindKind(Raster::DataType type)
{
    for (const ElementKind& kind : kKinds)
    {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

const ElementKind* FindKind(int numpyType, int channels)
{
    for (const ElementKind& kind : kKinds)
    {
        if (kind.numpyType == numpyType && kind.channels == channels)
            return &kind;
    }
    return nullptr;
}

// A raster pads each row to a multiple of four bytes; an array's rows are dense.
uint64_t RasterRowBytes(uint64_t denseRowBytes)
{
    return (denseRowBytes + 3) / 4 * 4;
}

PyObject* NewNone()
{
    Py_INCREF(Py_None);
    return Py_None;
}

void DeleteVoxels(PyObject* capsule)
{
    delete static_cast<std::vector<uint8_t>*>(PyCapsule_GetPointer(capsule, "zovista.voxels"));
}
} // namespace

namespace PyZovista
{
PyObject* GetRasterAsNumpyArray(const Raster& raster, bool withChannelAxis)
{
    PythonSession session;
    if (!session.HasNumpy())
        return NewNone();

    const ElementKind* kind = FindKind(raster.GetDataType());
    const glm::ivec3 size = raster.GetSize();
    const uint64_t denseRow = static_cast<uint64_t>(std::max(size.x, 0)) * raster.GetBytesPerVoxel();
    const uint64_t rows = static_cast<uint64_t>(std::max(size.y, 0)) * static_cast<uint64_t>(std::max(size.z, 0));
    const uint64_t rasterRow = RasterRowBytes(denseRow);
    if (!kind || size.x < 0 || size.y < 0 || size.z < 0 || (rows > 0 && raster.GetDataSize() < rasterRow * rows) ||
        (denseRow * rows > 0 && !raster.GetData()))
    {
        LogMessage(LogError, "The raster's bytes do not match its size; it cannot become an array.");
        return NewNone();
    }

    // Without the channel axis a (z, y, x) array would hold only the first third or
    // quarter of the interleaved samples, each channel in the wrong place.
    if (!withChannelAxis && kind->channels > 1)
    {
        PyErr_Format(PyExc_ValueError,
                     "the raster has %d channels: a (z, y, x) array cannot hold them; ask for the channel axis "
                     "(withChannelAxis True) to get a (z, y, x, channel) array",
                     kind->channels);
        return nullptr;
    }

    npy_intp dims[4] = {size.z, size.y, size.x, kind->channels};
    const int axes = withChannelAxis ? 4 : 3;
    if (denseRow * rows == 0)
        return PyArray_ZEROS(axes, dims, kind->numpyType, 0);

    auto* voxels = new std::vector<uint8_t>(denseRow * rows);
    for (uint64_t row = 0; row < rows; ++row)
        std::memcpy(voxels->data() + row * denseRow, raster.GetData() + row * rasterRow, denseRow);

    PyObject* array = PyArray_New(&PyArray_Type, axes, dims, kind->numpyType, nullptr, voxels->data(), 0,
                                  NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_WRITEABLE, nullptr);
    if (!array)
    {
        delete voxels;
        return nullptr;
    }
    // The capsule owns the copy, and the array owns the capsule.
    PyObject* owner = PyCapsule_New(voxels, "zovista.voxels", &DeleteVoxels);
    if (!owner)
    {
        Py_DECREF(array);
        delete voxels;
        return nullptr;
    }
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(array), owner) < 0)
    {
        // The capsule's destructor has freed the copy with the capsule.
        Py_DECREF(array);
        return nullptr;
    }
    return array;
}
} // namespace PyZovista

Raster GetRasterFromNumpyArray(PyObject* object)
{
    PythonSession session;
    if (!session.HasNumpy())
        return Raster();
    if (!object || !PyArray_Check(object))
    {
        LogMessage(LogError, "Only a numpy array can become a raster.");
        return Raster();
    }

    PyArrayObject* given = reinterpret_cast<PyArrayObject*>(object);
    const int axes = PyArray_NDIM(given);
    const int channels = axes == 4 ? static_cast<int>(PyArray_DIM(given, 3)) : 1;
    const ElementKind* kind = FindKind(PyArray_TYPE(given), channels);
    if ((axes != 3 && axes != 4) || !kind)
    {
        LogMessage(LogError, "An array of %d axes of element type %d with %d channels cannot become a raster.", axes,
                   PyArray_TYPE(given), channels);
        return Raster();
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        if (PyArray_DIM(given, axis) > INT_MAX)
        {
            LogMessage(LogError, "The array is too large for a raster.");
            return Raster();
        }
    }

    // Dense rows in native byte order, whatever the view's strides.
    PyObject* dense = PyArray_FROM_OTF(object, kind->numpyType, NPY_ARRAY_IN_ARRAY | NPY_ARRAY_NOTSWAPPED);
    if (!dense)
    {
        PyErr_Print();
        return Raster();
    }
    PyArrayObject* array = reinterpret_cast<PyArrayObject*>(dense);
    const glm::ivec3 size(static_cast<int>(PyArray_DIM(array, 2)), static_cast<int>(PyArray_DIM(array, 1)),
                          static_cast<int>(PyArray_DIM(array, 0)));
    Raster raster = Raster::ConstructEmpty(kind->type, size);
    const uint64_t denseRow = static_cast<uint64_t>(size.x) * raster.GetBytesPerVoxel();
    const uint64_t rows = static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z);
    const uint64_t rasterRow = RasterRowBytes(denseRow);
    if (denseRow * rows > 0 && raster.GetDataSize() >= rasterRow * rows && raster.GetData())
    {
        const uint8_t* source = static_cast<const uint8_t*>(PyArray_DATA(array));
        for (uint64_t row = 0; row < rows; ++row)
            std::memcpy(raster.GetData() + row * rasterRow, source + row * denseRow, denseRow);
    }
    Py_DECREF(dense);
    return raster;
}
