// The Python extension module _pyzovista over the public classes.
%module(directors="1", threads="1") pyzovista

// Callback objects may be called from the engine's own frame thread: their director
// methods take the interpreter's lock. The wrappers keep it while the engine runs,
// except those that wait: for the frame thread, which may be calling back into
// Python, and those that Zovista.i names as waiting (for a budget's bytes, a load, a
// transfer, a query).
%feature("nothreadallow");
%feature("nothreadallow", "0") ExecutionDriver::RunAsync;
%feature("nothreadallow", "0") ExecutionDriver::Wait;
%feature("nothreadallow", "0") ExecutionDriver::Terminate;

// Names and patterns arrive as C strings; None is refused, and the operation is
// not called.
%typemap(check) const char* name
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "null string");
    }
%}

// Handles on new empty implementations are for the managed host only.
%ignore ProjectIO::Project::CreateImaris;
%ignore ProjectIO::Project::CreateMouselight;
%ignore ProjectIO::Project::CreateTestProject;

// A raster's voxels reach Python as a read-only memoryview of GetDataSize() bytes,
// ready for numpy.frombuffer. The view's exporter holds the raster's bytes, so the
// view (and any array over it) stays valid after the raster is gone.
%{
#include "foundation/voxels/raster/Raster.h"

#include <memory>
#include <new>

namespace
{
struct RasterVoxels
{
    PyObject_HEAD
    std::shared_ptr<uint8_t> data;
    Py_ssize_t size;
};

int RasterVoxelsGetBuffer(PyObject* self, Py_buffer* view, int flags)
{
    static char s_empty = 0;
    RasterVoxels* voxels = reinterpret_cast<RasterVoxels*>(self);
    void* bytes = voxels->data ? static_cast<void*>(voxels->data.get()) : &s_empty;
    return PyBuffer_FillInfo(view, self, bytes, voxels->data ? voxels->size : 0, 1, flags);
}

void RasterVoxelsDealloc(PyObject* self)
{
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<RasterVoxels*>(self)->data.~shared_ptr();
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* RasterVoxelsView(const Raster& raster)
{
    static PyType_Slot s_slots[] = {
        {Py_bf_getbuffer, reinterpret_cast<void*>(&RasterVoxelsGetBuffer)},
        {Py_tp_dealloc, reinterpret_cast<void*>(&RasterVoxelsDealloc)},
        {0, nullptr},
    };
    static PyType_Spec s_spec = {"pyzovista.RasterVoxels", sizeof(RasterVoxels), 0, Py_TPFLAGS_DEFAULT, s_slots};
    // Made once, for the life of the process.
    static PyObject* s_type = PyType_FromSpec(&s_spec);
    if (!s_type)
        return nullptr;
    if (raster.GetDataSize() > static_cast<uint64_t>(PY_SSIZE_T_MAX))
    {
        PyErr_SetString(PyExc_OverflowError, "the raster is larger than a Python buffer");
        return nullptr;
    }
    PyObject* exporter = PyType_GenericAlloc(reinterpret_cast<PyTypeObject*>(s_type), 0);
    if (!exporter)
        return nullptr;
    RasterVoxels* voxels = reinterpret_cast<RasterVoxels*>(exporter);
    new (&voxels->data) std::shared_ptr<uint8_t>(raster.GetSharedData());
    voxels->size = static_cast<Py_ssize_t>(raster.GetDataSize());
    PyObject* view = PyMemoryView_FromObject(exporter);
    Py_DECREF(exporter);
    return view;
}
} // namespace
%}
%typemap(out) uint8_t* Raster::GetData
%{
    (void)$1; // the same bytes, taken with their owner from the raster
    $result = RasterVoxelsView(*arg1);
    if (!$result)
        SWIG_fail;
%}

%include "Zovista.i"
