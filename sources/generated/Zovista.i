// The engine's public classes and free functions as the managed host and Python
// see them. Each language's module file names the module and includes this one.

%{
#include "aboutjsonparser/AboutJSONParser.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "datalibraries/SupplementalLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "executiondriver/ExecutionDriver.h"
#include "foundation/oniontrackingmanager/OnionColorTable.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/drawingmanager/DrawingManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "projects/RoiSlot.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "foundation/swcmanager/SWCParser.h"
#include "foundation/voxels/BossDBReader.h"
#include "foundation/voxels/ChannelCombiner.h"
#include "foundation/voxels/ChannelExtracter.h"
#include "foundation/voxels/ColorInverse.h"
#include "foundation/voxels/CZIReader.h"
#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/DecoratorFactories.h"
#include "foundation/voxels/DICOMReader.h"
#include "foundation/voxels/EmptyReader.h"
#include "foundation/voxels/HDF5Reader.h"
#include "foundation/voxels/IIIReader.h"
#include "foundation/voxels/IReader.h"
#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/LIFReader.h"
#include "foundation/voxels/LinearTransform.h"
#include "foundation/voxels/Nd2Reader.h"
#include "foundation/voxels/OlympusReader.h"
#include "foundation/voxels/OpenDICOMs.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/ReaderDecorator.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/TypeConverters.h"
#include "foundation/voxels/ZarrReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/imageprocessing/registration/ElastixRegistration.h"
#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"
#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "foundation/voxels/projectreaders/CombinedVolumeReader.h"
#include "foundation/voxels/projectreaders/ProjectExtractorReader.h"
#include "online/ConnectionSettings.h"
#include "online/Service.h"
#include "online/UrlConnection.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/accounts/UserAuthenticator.h"
#include "cloudstorage/S3Handler.h"
#include "cloudcompute/EC2Handler.h"
#include "cloudcompute/SSMHandler.h"
#include "datalibraries/PresentationsDataSupplier.h"
#include "datalibraries/ViewDataSupplier.h"
#include "gallery/GalleryRelay.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "ipc/NNGDialer.h"
#include "inworld/DirectoryDescription.h"
#include "projectfileio/MaskOctreeReader.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectImplInterface.h"
#include "projectfileio/ProjectImplMouselight.h"
#include "projectfileio/ProjectMeta.h"
#include "projectfileio/ProjectOpening.h"
#include "projects/BaseProject.h"
#include "projects/TransformationPlacement.h"
#include "projects/voxelproject/DenseRoiRenderer.h"
#include "tqframework/camera/Camera.h"
#include "projects/voxelproject/VoxelProject.h"
#include "pythonbridge/PythonBridge.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/Texture.h"
#include "tqframework/tqscene/MeshCollider.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/crashdump/CrashDump.h"
#include "utilities/BuildNumber.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "utilities/Str2Ip.h"
#include "utilities/WildCmp.h"
#include "usagereporter/UsageReporter.h"
#include "usagereporter/VersionChecker.h"
#include "zvapplication/zvApplication.h"

#include <boost/filesystem/path.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <json/value.h>
%}

// Nested types (a reader's volume description) become top-level classes.
%feature("flatnested");

// 64-bit integers are the platform's long, as the engine's headers declare them.
#define SWIGWORDSIZE64
%include <stdint.i>
%include <std_string.i>
%include <std_vector.i>
%include <std_map.i>
%include <std_pair.i>
%include <std_shared_ptr.i>
%include <exception.i>

#ifdef SWIGCSHARP
// Raw addresses are the managed host's IntPtr: a window handle, bytes it pinned or
// allocated itself (to hash, to send, a frame's voxels), the flag the live builder
// sets once it has copied them, and the samples of a decoded plane.
%apply void* VOID_INT_PTR { void*, const void*, bool* copied, uint8_t* data, unsigned char* m_pData };
// A text the engine gives back through an argument is an out string, made the way
// returned strings are.
%typemap(ctype) std::string& TEXT_OUT "char**"
%typemap(imtype) std::string& TEXT_OUT "out string"
%typemap(cstype) std::string& TEXT_OUT "out string"
%typemap(csin) std::string& TEXT_OUT "out $csinput"
%typemap(in) std::string& TEXT_OUT (std::string text)
%{
    *$input = nullptr;
    $1 = &text;
%}
%typemap(argout) std::string& TEXT_OUT
%{
    *$input = SWIG_csharp_string_callback(text$argnum.c_str());
%}
#endif
#ifdef SWIGPYTHON
%apply std::string& OUTPUT { std::string& TEXT_OUT };
#endif
// A text given back under a name; a const text of the same name stays an input.
%define ZV_TEXT_OUT(NAME)
%apply std::string& TEXT_OUT { std::string& NAME };
%typemap(argout) const std::string& NAME ""
%enddef
%define ZV_CLEAR_TEXT_OUT(NAME)
%clear std::string& NAME, const std::string& NAME;
%enddef

// Keys are bytes, any of the 256 values. From Python a key is bytes, a bytearray or
// any other bytes-like object, passed as it is; text is taken as its UTF-8 bytes,
// the escapes into which Python decodes undecodable bytes as those bytes again.
#ifdef SWIGPYTHON
%typemap(in) const std::string& KEY_BYTES (std::string heldKey)
{
    if (PyUnicode_Check($input))
    {
        PyObject* encoded = PyUnicode_AsEncodedString($input, "utf-8", "surrogateescape");
        if (!encoded)
            SWIG_fail;
        heldKey.assign(PyBytes_AS_STRING(encoded), static_cast<size_t>(PyBytes_GET_SIZE(encoded)));
        Py_DECREF(encoded);
    }
    else
    {
        Py_buffer view;
        if (PyObject_GetBuffer($input, &view, PyBUF_SIMPLE) != 0)
        {
            PyErr_Clear();
            SWIG_exception_fail(SWIG_TypeError, "in method '$symname', a key is bytes, a bytearray or text");
        }
        heldKey.assign(static_cast<const char*>(view.buf), static_cast<size_t>(view.len));
        PyBuffer_Release(&view);
    }
    $1 = &heldKey;
}
%typemap(freearg) const std::string& KEY_BYTES ""
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) const std::string& KEY_BYTES
{
    $1 = PyUnicode_Check($input) || PyObject_CheckBuffer($input);
}
#endif
#ifdef SWIGCSHARP
// The managed host's strings cross as UTF-8, which cannot carry every byte: a key
// also crosses as a byte array with its length, and the proxy takes a byte[] in an
// overload beside the string form.
%include <arrays_csharp.i>
%apply unsigned char INPUT[] { const unsigned char* keyBytes };
%{
#include <stdexcept>

namespace
{
std::string HostKeyBytes(const unsigned char* keyBytes, int length)
{
    if (length <= 0)
        return std::string();
    if (!keyBytes)
        throw std::invalid_argument("a key of " + std::to_string(length) + " bytes without its bytes");
    return std::string(reinterpret_cast<const char*>(keyBytes), static_cast<size_t>(length));
}
} // namespace
%}
#endif

// Nothing thrown inside the engine crosses into the host: a C++ exception becomes
// the host's pending exception (the exception callback of the managed host, a
// Python exception) and the wrapper returns its empty result.
%exception {
    try
    {
        $action
    }
    catch (const std::exception& e)
    {
        SWIG_exception(SWIG_RuntimeError, e.what());
    }
    catch (...)
    {
        SWIG_exception(SWIG_UnknownError, "Unknown exception");
    }
}

// Calls that wait (for bytes of a budget, a load, a transfer, a query, a worker)
// let the host's other threads run meanwhile: Python's wrappers of the
// declarations between ZV_WAITING_BEGIN and ZV_WAITING_END, and of the operations
// named with ZV_WAITING, give up the interpreter's lock while the engine runs them.
#ifdef SWIGPYTHON
%define ZV_WAITING_BEGIN
%feature("nothreadallow", "0");
%enddef
%define ZV_WAITING_END
%feature("nothreadallow");
%enddef
%define ZV_WAITING(name)
%feature("nothreadallow", "0") name;
%enddef
#else
%define ZV_WAITING_BEGIN
%enddef
%define ZV_WAITING_END
%enddef
%define ZV_WAITING(name)
%enddef
#endif
// Reads of any source and of a project's blocks, and a project's waits for its work.
ZV_WAITING(ReadBlock)
ZV_WAITING(ProjectIO::Project::Wait)
ZV_WAITING(ProjectIO::Project::Close)
ZV_WAITING(ProjectIO::Project::GetBlockSynchronous)
ZV_WAITING(ProjectIO::Project::WaitForRootBlock)
ZV_WAITING(ProjectIO::ProjectImplInterface::Wait)
ZV_WAITING(ProjectIO::ProjectImplInterface::GetBlockSynchronous)

// The host's callback objects: a host class derives from IHostCallback and
// overrides the operations it wants to hear. The engine keeps a reference that
// stops calling an object the host has destroyed.
%{
#include "hostcallback/HostCallback.h"
#include "ddehandler/DDEHandler.h"
%}
%feature("director") IHostCallback;
%ignore IHostCallback::GetLifeline;
%ignore IHostCallback::operator=;
%ignore HostCallbackRef;
%ignore HostVoidCallback;
%include "hostcallback/HostCallback.h"

// The vector types as value classes with their components. From Python they are
// also made from any numbers (numpy's among them) or one sequence of them, and read
// back as sequences: tuple(v), numpy.array(v).
#ifdef SWIGPYTHON
%pythoncode %{
import operator as _operator


def _components(args, count, number):
    """The constructor's arguments as plain numbers: none, count numbers, or one sequence of count."""
    if len(args) == 1 and count > 1:
        args = tuple(args[0])
        if len(args) != count:
            raise ValueError("%d components, not %d" % (count, len(args)))
    if len(args) not in (0, count):
        raise TypeError("no components or %d of them, not %d" % (count, len(args)))
    return tuple(number(value) for value in args)
%}
%define ZV_VECTOR_PROTOCOL(name, count, number, fields)
%feature("pythonprepend") glm::name::name %{
    args = _components(args, count, number)
%}
%extend glm::name
{
%pythoncode %{
    def __iter__(self):
        return iter(fields)

    def __len__(self):
        return count

    def __getitem__(self, index):
        return fields[index]

    def __repr__(self):
        return "%s%r" % (self.__class__.__name__, fields)
%}
}
%enddef
ZV_VECTOR_PROTOCOL(ivec2, 2, _operator.index, (self.x, self.y))
ZV_VECTOR_PROTOCOL(ivec3, 3, _operator.index, (self.x, self.y, self.z))
ZV_VECTOR_PROTOCOL(ivec4, 4, _operator.index, (self.x, self.y, self.z, self.w))
ZV_VECTOR_PROTOCOL(vec2, 2, float, (self.x, self.y))
ZV_VECTOR_PROTOCOL(vec3, 3, float, (self.x, self.y, self.z))
ZV_VECTOR_PROTOCOL(vec4, 4, float, (self.x, self.y, self.z, self.w))
ZV_VECTOR_PROTOCOL(quat, 4, float, (self.w, self.x, self.y, self.z))
#endif
%{
#include <stdexcept>

namespace
{
void CheckMatrixIndex(int row, int column)
{
    if (row < 0 || row > 3 || column < 0 || column > 3)
        throw std::out_of_range("mat4: no element at row " + std::to_string(row) + ", column " +
                                std::to_string(column));
}
} // namespace
%}
namespace glm
{
struct ivec2
{
    ivec2();
    ivec2(int x, int y);
    int x;
    int y;
};
struct ivec3
{
    ivec3();
    ivec3(int x, int y, int z);
    int x;
    int y;
    int z;
};
struct ivec4
{
    ivec4();
    ivec4(int x, int y, int z, int w);
    int x;
    int y;
    int z;
    int w;
};
struct vec2
{
    vec2();
    vec2(float x, float y);
    float x;
    float y;
};
struct vec3
{
    vec3();
    vec3(float x, float y, float z);
    float x;
    float y;
    float z;
};
struct vec4
{
    vec4();
    vec4(float x, float y, float z, float w);
    float x;
    float y;
    float z;
    float w;
};
// Built from w first, as the library's own constructor takes it; made without
// values, the rotation by nothing.
struct quat
{
    %extend
    {
        quat() { return new glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
    }
    quat(float w, float x, float y, float z);
    float x;
    float y;
    float z;
    float w;
};
// A 4 x 4 matrix, made without values as the identity. Its elements are read and
// written by row and column, whatever the library's own storage (by column).
struct mat4
{
};
} // namespace glm
#ifdef SWIGPYTHON
// From Python also from its 16 numbers row by row, as a matrix is written down
// (mat4(1, 0, 0, 5, ...) translates by x = 5), from one sequence of the 16 or of
// four rows of four, or from a 4 x 4 numpy array (a[row][column]); values() gives
// the 16 back in the same order, and numpy.array(m) the 4 x 4 array.
%pythoncode %{
def _matrix_elements(args):
    """The constructor's arguments as 16 plain numbers row by row, or none."""
    if len(args) == 1:
        rows = [list(row) if hasattr(row, "__len__") else row for row in args[0]]
        if len(rows) == 4 and all(isinstance(row, list) and len(row) == 4 for row in rows):
            args = tuple(value for row in rows for value in row)
        elif len(rows) == 16 and not any(isinstance(row, list) for row in rows):
            args = tuple(rows)
        else:
            raise ValueError("a matrix is 16 numbers or 4 rows of 4")
    if len(args) not in (0, 16):
        raise TypeError("a matrix is made from no numbers or 16, not %d" % len(args))
    return tuple(float(value) for value in args)
%}
%feature("pythonprepend") glm::mat4::mat4 %{
    args = _matrix_elements(args)
%}
#endif
%extend glm::mat4
{
    mat4() { return new glm::mat4(1.0f); }
#ifdef SWIGPYTHON
    mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
         float m22, float m23, float m30, float m31, float m32, float m33)
    {
        // The library's constructor takes the columns one after the other.
        return new glm::mat4(m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33);
    }
#endif
    float Get(int row, int column) const
    {
        CheckMatrixIndex(row, column);
        return (*$self)[column][row];
    }
    void Set(int row, int column, float value)
    {
        CheckMatrixIndex(row, column);
        (*$self)[column][row] = value;
    }
#ifdef SWIGPYTHON
%pythoncode %{
    def values(self):
        return tuple(self.Get(row, column) for row in range(4) for column in range(4))

    def __array__(self, dtype=None, copy=None):
        import numpy
        return numpy.array(self.values(), dtype=dtype or numpy.float32).reshape(4, 4)

    def __repr__(self):
        return "mat4%r" % (self.values(),)
%}
#endif
}

// File-system paths: made from and read back as text.
namespace boost
{
namespace filesystem
{
class path
{
public:
    path();
    path(const std::string& text);
    %warnfilter(314) string;
    std::string string() const;
};
} // namespace filesystem
} // namespace boost

%template(StringVector) std::vector<std::string>;
%template(IntVector) std::vector<int>;
%template(IVec2Vector) std::vector<glm::ivec2>;

// Coordinate frames: both hosts make them and convert points and lengths.
%{
#include "projectfileio/metadata/CoordinateFrame.h"
%}
%include "projectfileio/metadata/CoordinateFrame.h"

// Utility functions.
%apply const char* name { const char* text, const char* pattern };
#ifdef SWIGCSHARP
// The managed host calls the plain C export itself.
%ignore ::GetBuildNumber;
#endif
%include "utilities/BuildNumber.h"
%include <typemaps.i>
// The address text is consumed by the engine's form. From Python str2ip gives
// (address, the rest of the text); the managed host, whose strings do not change,
// passes the text and gets the address.
#ifdef SWIGPYTHON
%apply std::string& INOUT { std::string& text };
#endif
#ifdef SWIGCSHARP
%apply const std::string& { std::string& text };
#endif
%include "utilities/Str2Ip.h"
%clear std::string& text;
// The capturing matchers report where the chosen star matched. From Python they
// take (text, pattern, starIndex) and give (matched, run): the text the star took,
// None when the match never reached it. The managed host gets the run's start and
// end as offsets into its own string (in its UTF-16 units), -1 when never reached.
#ifdef SWIGPYTHON
%typemap(in, numinputs=0) (const char*& starBegin, const char*& starEnd)
    (char* begin = nullptr, char* end = nullptr)
{
    $1 = &begin;
    $2 = &end;
}
%typemap(argout) (const char*& starBegin, const char*& starEnd)
{
    PyObject* run = nullptr;
    if (*$1 && *$2 && *$2 >= *$1)
        run = PyUnicode_DecodeUTF8(*$1, *$2 - *$1, "surrogateescape");
    else
    {
        run = Py_None;
        Py_INCREF(run);
    }
    if (!run)
        SWIG_fail;
    $result = SWIG_Python_AppendOutput($result, run);
}
#endif
#ifdef SWIGCSHARP
%ignore WildCmp(const char*, const char*, int, const char*&, const char*&);
%ignore WildDigit(const char*, const char*, int, const char*&, const char*&);
%{
namespace
{
// The UTF-16 units of the UTF-8 text before `at`, the offset a managed string has there.
int ManagedOffset(const char* text, const char* at)
{
    int units = 0;
    const auto* end = reinterpret_cast<const unsigned char*>(at);
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); c < end; ++c)
    {
        if ((*c & 0xC0) != 0x80)
            ++units;
        if (*c >= 0xF0)
            ++units; // outside the basic plane: a surrogate pair
    }
    return units;
}
} // namespace
%}
#endif
%include "utilities/WildCmp.h"
#ifdef SWIGCSHARP
%apply int* OUTPUT { int* starBegin, int* starEnd };
%inline %{
inline bool WildCmp(const char* text, const char* pattern, int starIndex, int* starBegin, int* starEnd)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const bool matched = WildCmp(text, pattern, starIndex, begin, end);
    *starBegin = begin && end ? ManagedOffset(text, begin) : -1;
    *starEnd = begin && end ? ManagedOffset(text, end) : -1;
    return matched;
}
inline bool WildDigit(const char* text, const char* pattern, int starIndex, int* starBegin, int* starEnd)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const bool matched = WildDigit(text, pattern, starIndex, begin, end);
    *starBegin = begin && end ? ManagedOffset(text, begin) : -1;
    *starEnd = begin && end ? ManagedOffset(text, end) : -1;
    return matched;
}
%}
%clear int* starBegin, int* starEnd;
#endif

// The message boxes: the host's box provider and the box functions, whose text
// reaches them as it is.
%{
#include "tqframework/HostMessageBoxes.h"
%}
%feature("director") IHostMessageBoxProvider;
%ignore IHostMessageBoxProvider::GetLifeline;
%ignore IHostMessageBoxProvider::operator=;
%rename(AssertMessage) HostAssertMessage;
%rename(ErrorMessage) HostErrorMessage;
%rename(NotificationMessage) HostNotificationMessage;
%rename(Ask) HostAsk;
%include "tqframework/HostMessageBoxes.h"

// Rasters: the bytes stay inside the engine; the host reads them through the
// pointer and size.
%ignore Raster::Raster(Raster&&);
%ignore Raster::operator=;
%ignore Raster::ConstructFromData;
%ignore Raster::GetSharedData;
%ignore Raster::GetReservation;
%ignore Raster::AssignMemoryReservation;
%ignore Raster::GetScanLinePtr;
%ignore Raster::GetData() const;
#ifdef SWIGCSHARP
%typemap(ctype) uint8_t* Raster::GetData "void *"
%typemap(imtype) uint8_t* Raster::GetData "global::System.IntPtr"
%typemap(cstype) uint8_t* Raster::GetData "global::System.IntPtr"
%typemap(out) uint8_t* Raster::GetData %{ $result = (void *)$1; %}
%typemap(csout, excode=SWIGEXCODE) uint8_t* Raster::GetData
{
    global::System.IntPtr ret = $imcall;$excode
    return ret;
}
#endif
%include "foundation/voxels/raster/ProjectTypes.h"
%include "foundation/voxels/raster/Raster.h"

// A project's sample type and channel count against a raster's voxel type. The
// reverse gives both as outputs: (type, channels) to Python, two out values to the
// managed host; -1 for each of an unknown type.
%{
#include "projectfileio/RasterTypeTable.h"

namespace
{
void HostRasterTypeToDataTypeAndChannel(Raster::DataType rasterType, int& dataType, int& channels)
{
    ProjectIO::DataType type{};
    ProjectIO::Channels count{};
    ProjectIO::RasterTypeToDataTypeAndChannel(rasterType, type, count);
    dataType = static_cast<int>(type);
    channels = static_cast<int>(count);
}
} // namespace
%}
%include <typemaps.i>
%apply int& OUTPUT { int& dataType, int& channels };
%rename(RasterTypeToDataTypeAndChannel) HostRasterTypeToDataTypeAndChannel;
void HostRasterTypeToDataTypeAndChannel(Raster::DataType rasterType, int& dataType, int& channels);
%clear int& dataType, int& channels;
%ignore ProjectIO::RasterTypeToDataTypeAndChannel;
%include "projectfileio/RasterTypeTable.h"

// Rasters and numpy arrays of an embedded interpreter, and the entry points of
// scripted analysis. The logger module is Python's own business.
#ifdef SWIGCSHARP
%ignore PyInit_logger;
#endif
%include "pythonbridge/PythonBridge.h"

// A script's end of the local channel to a running application.
ZV_WAITING_BEGIN
%include "ipc/NNGDialer.h"
ZV_WAITING_END

// Readers live behind shared pointers; a handle (DataProvider) is the usual way in.
%shared_ptr(IReader)
%shared_ptr(DataProvider)
%shared_ptr(ReaderDecorator)
%shared_ptr(ChannelCombiner2)
%shared_ptr(ChannelCombiner3)
%shared_ptr(ChannelCombiner4)
%shared_ptr(ChannelExtracter)
%shared_ptr(ColorInverse)
%shared_ptr(LinearTransform)
%shared_ptr(ConverterTo16Bit)
%shared_ptr(ConverterToFloat)
%shared_ptr(ConvertorTo8Bit)
%shared_ptr(EmptyReader)
%shared_ptr(TIFFReader)
%shared_ptr(JPEGReader)
%shared_ptr(PNGReader)
%shared_ptr(LIFReader)
%shared_ptr(CZIReader)
%shared_ptr(ZarrReader)
%shared_ptr(IIIReader)
%shared_ptr(OlympusReader)
%shared_ptr(Nd2Reader)
%shared_ptr(DICOMReader)
%shared_ptr(HDF5Reader)
%shared_ptr(BossDBReader)

// The readers take the interface's ReadBlock overloads in with a using
// declaration, which makes them look abstract to the generator; they are not.
%feature("notabstract") DataProvider;
%feature("notabstract") ChannelCombiner2;
%feature("notabstract") ChannelCombiner3;
%feature("notabstract") ChannelCombiner4;
%feature("notabstract") ChannelExtracter;
%feature("notabstract") ColorInverse;
%feature("notabstract") LinearTransform;
%feature("notabstract") ConverterTo16Bit;
%feature("notabstract") ConverterToFloat;
%feature("notabstract") ConvertorTo8Bit;
%feature("notabstract") EmptyReader;
%feature("notabstract") TIFFReader;
%feature("notabstract") JPEGReader;
%feature("notabstract") PNGReader;
%feature("notabstract") LIFReader;
%feature("notabstract") CZIReader;
%feature("notabstract") ZarrReader;
%feature("notabstract") IIIReader;
%feature("notabstract") OlympusReader;
%feature("notabstract") Nd2Reader;
%feature("notabstract") DICOMReader;
%feature("notabstract") HDF5Reader;
%feature("notabstract") BossDBReader;

%ignore IReader::operator=;
%ignore IReader::GetNativeHDF5Reader;
%ignore DataProvider::operator=;
%ignore DataProvider::GetVoxelDimensions() const;
%ignore ReaderDecorator::operator=;
%ignore EmptyReader::operator=;
%ignore EmptyReader::EmptyReader(EmptyReader&&);
%rename(VolumeInfo) IReader::VolumeInfo;
%include "foundation/voxels/IReader.h"
%template(VolumeInfoVector) std::vector<IReader::VolumeInfo>;
%include "foundation/voxels/DataProvider.h"
%include "foundation/voxels/DecoratorFactories.h"
%include "foundation/voxels/ReaderDecorator.h"
%include "foundation/voxels/ChannelCombiner.h"
%include "foundation/voxels/ChannelExtracter.h"
%include "foundation/voxels/ColorInverse.h"
%include "foundation/voxels/LinearTransform.h"
%include "foundation/voxels/TypeConverters.h"
%include "foundation/voxels/EmptyReader.h"

// The format readers: their handles come from the Open factories.
%ignore TIFFReader::TIFFException;
%ignore TIFFReader::TIFFDescriptor;
%ignore TIFFReader::Describe;
%ignore JPEGReader::Description;
%ignore PNGReader::Description;
%include "foundation/voxels/TIFFReader.h"
%include "foundation/voxels/JPEGReader.h"
%include "foundation/voxels/PNGReader.h"
%include "foundation/voxels/LIFReader.h"
%include "foundation/voxels/CZIReader.h"
%include "foundation/voxels/ZarrReader.h"
%include "foundation/voxels/IIIReader.h"
%include "foundation/voxels/OlympusReader.h"
%include "foundation/voxels/Nd2Reader.h"
// A box of a remote BossDB volume; the settings' names stay inside.
%ignore BossDBReader::operator=;
%ignore BossDBReader::s_apiUrl;
%ignore BossDBReader::s_apiToken;
%ignore BossDBReader::kMaxAttemptsSetting;
%ignore BossDBReader::kRetryPauseSetting;
ZV_WAITING_BEGIN
%include "foundation/voxels/BossDBReader.h"
ZV_WAITING_END
// A DICOM file's summary and one decoded plane, as plain values the host reads and
// writes; the pixel bytes of a file come back in a byte vector.
%{
#include "foundation/voxels/DICOMDescription.h"
#include "foundation/voxels/DICOMFileInfo.h"
%}
%template(ByteVector) std::vector<unsigned char>;
%include "foundation/voxels/DICOMFileInfo.h"
%rename(DICOMReader_Description) DICOMDescription;
%include "foundation/voxels/DICOMDescription.h"
%warnfilter(401) DICOMReader;
%include "foundation/voxels/DICOMReader.h"
%include "foundation/voxels/OpenDICOMs.h"

// The files of a dataset from one reference file. The nested record keeps its outer
// name, with the key order's accessors. A move is a copy to the host; the overloads
// the engine's own callers use stay inside.
%rename(DirectoryDescription_FileKeyCombo) DirectoryDescription::FileKeyCombo;
%rename(Assign) DirectoryDescription::operator=(const DirectoryDescription&);
%ignore DirectoryDescription::DirectoryDescription(DirectoryDescription&&);
%ignore DirectoryDescription::operator=(DirectoryDescription&&);
%ignore DirectoryDescription::InspectByReferenceFile(const boost::filesystem::path&, int);
%ignore DirectoryDescription::GetFileList(std::vector<std::string>&);
// Python has the empty type as _None.
%warnfilter(314) DirectoryDescription::None;
%include "inworld/DirectoryDescription.h"
%template(SeriesDescriptionMap) std::map<uint32_t, std::string>;

// Projects. The metadata database is reached through the project; the host may
// make an empty handle and list its experiments.
// Metadata keys hold at most MAX_KEY - 1 bytes.
%constant int MAX_KEY = ProjectIO::MAX_KEY;
namespace ProjectIO
{
class DBAccessor
{
public:
    DBAccessor();
    std::vector<std::string> GetDirectories() const;
};
} // namespace ProjectIO

// Mesh listings: name to (vertex count, triangle count) and name to colour.
%template(IntPair) std::pair<int, int>;
%template(StringIntMap) std::map<std::string, int>;
%template(StringIntPairMap) std::map<std::string, std::pair<int, int>>;
// Files of a mesh or skeleton import.
%template(PathList) std::vector<boost::filesystem::path>;
// Counting-point lists and cut planes.
%template(Vec3Vector) std::vector<glm::vec3>;
// Lists of point lists, as counting series cross into a project.
%template(CountVector) std::vector<std::vector<glm::vec3>>;
%template(Vec4Vector) std::vector<glm::vec4>;

// Skeleton records and the SWC text reader and writer; graphs cross into projects.
%include "foundation/swcmanager/swcgraph/SWCP.h"
%template(Int64Vector) std::vector<int64_t>;
%template(SWCVertexVector) std::vector<SWCP::Vertex>;
%template(SWCEdgeVector) std::vector<SWCP::Edge>;
%ignore SWCP::Parser::ReadSWC(std::istream&, Graph&);
%ignore SWCP::Generator::Write(std::ostream&, const Graph&);
// The text the writer makes comes back: (written, text) to Python, an out string to
// the managed host.
ZV_TEXT_OUT(out)
%include "foundation/swcmanager/SWCParser.h"
ZV_CLEAR_TEXT_OUT(out)

// Imaris files: the reader, with the spots and filaments of the file's scene, built
// by the host or opened through OpenHDF5. It comes after the point lists and the
// skeleton records that it hands out.
%include "foundation/voxels/HDF5Reader.h"

// A project's RAM budget, reached through GetReserver, and shares of it. Sizes
// cross as unsigned 32-bit integers and are widened inside; figures beyond that
// range read as the largest it holds.
%{
#include "foundation/memorymanagement/MemoryReserver.h"

#include <algorithm>
#include <limits>

namespace
{
uint32_t HostSize(uint64_t bytes)
{
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}
} // namespace
%}
%shared_ptr(IMemoryReserverImpl)
class IMemoryReserverImpl
{
private:
    IMemoryReserverImpl();
};
ZV_WAITING(IMemoryReserverImpl::Reserve)
ZV_WAITING(IMemoryReserverImpl::SetLimit)
ZV_WAITING(MemoryReservation::MakeAReservation)
%extend IMemoryReserverImpl
{
    // Blocks until the bytes fit the budget.
    void Reserve(uint32_t size) { $self->Reserve(size); }
    void SetLimit(uint32_t bytes) { $self->SetLimit(bytes); }
    void Release(uint32_t size) { $self->Release(size); }
    uint32_t GetLimit() { return HostSize($self->GetLimit()); }
    uint32_t GetUsed() { return HostSize($self->GetUsed()); }
}
class MemoryReservation
{
public:
    MemoryReservation();
};
%extend MemoryReservation
{
    MemoryReservation MakeAReservation(uint32_t size) { return $self->MakeAReservation(size); }
    MemoryReservation SplitOff(uint32_t size) { return $self->SplitOff(size); }
}
// A reserver handle crosses as its budget.
%typemap(out) MemoryReserver
%{
    $result = $1.GetImpl() ? new std::shared_ptr<IMemoryReserverImpl>($1.GetImpl()) : 0;
%}
#ifdef SWIGCSHARP
%typemap(cstype) MemoryReserver "IMemoryReserverImpl"
%typemap(csout, excode=SWIGEXCODE) MemoryReserver
{
    global::System.IntPtr cPtr = $imcall;
    IMemoryReserverImpl ret = (cPtr == global::System.IntPtr.Zero) ? null : new IMemoryReserverImpl(cPtr, true);$excode
    return ret;
}
#endif
#ifdef SWIGPYTHON
%typemap(out) MemoryReserver
{
    std::shared_ptr<IMemoryReserverImpl>* budget =
        $1.GetImpl() ? new std::shared_ptr<IMemoryReserverImpl>($1.GetImpl()) : 0;
    $result = SWIG_NewPointerObj(SWIG_as_voidptr(budget), $descriptor(std::shared_ptr<IMemoryReserverImpl>*),
                                 SWIG_POINTER_OWN);
}
#endif

%shared_ptr(ProjectMeta)
%shared_ptr(ProjectIO::ProjectImplInterface)
%ignore ProjectMeta::GetCoordinateFrame;
%ignore ProjectMeta::SetCoordinateFrame;
%ignore ProjectIO::ProjectImplInterface::GetBlock(int, int, bool, std::function<bool()>);
%ignore ProjectIO::ProjectImplInterface::GetBlockWithMask;
%ignore ProjectIO::ProjectImplInterface::GetMaskBlock;
%ignore ProjectIO::ProjectImplInterface::InitDB;
%ignore ProjectIO::ProjectImplInterface::StoredBlockBytesAt;
%ignore ProjectIO::ProjectImplInterface::ReadBlockFileBytes;
%ignore ProjectIO::ProjectImplInterface::ReleaseCachedBlock;
%ignore ProjectIO::ProjectImplInterface::SetMaskFile;
%ignore ProjectIO::ProjectImplInterface::GetMaskFileMutex;
%include "projectfileio/ProjectMeta.h"
%include "projectfileio/ProjectImplInterface.h"

// The block readers' own access to the block file and the cache, and the drawing's
// sample ranges, stay inside.
%ignore ProjectIO::Project::StoredBlockBytesAt;
%ignore ProjectIO::Project::ReadBlockFileBytes;
%ignore ProjectIO::Project::ReleaseCachedBlock;
%ignore ProjectIO::Project::GetSampleRanges;
%ignore ProjectIO::Project::WaitForRootBlock;
%ignore ProjectIO::Project::Project(Project&&);
%ignore ProjectIO::Project::Project(const Project&);
%ignore ProjectIO::Project::operator=;
%ignore ProjectIO::Project::GetBlock(int, int, bool, std::function<bool()>);
%ignore ProjectIO::Project::GetBlockWithMask;
#ifdef SWIGCSHARP
// These reach Python only.
%ignore ProjectIO::Project::ApplyContrastDefaults;
%ignore ProjectIO::Project::GetLiveFilesPerImage;
%ignore ProjectIO::Project::SetLiveFilesPerImage;
%ignore ProjectIO::Project::ImportTraceCSV;
%ignore ProjectIO::Project::ExportSkeletonCSV;
#endif
%ignore ProjectIO::FindProjectFile;
%include "projectfileio/Project.h"
// The second form of IsAProjectFile also tells whether the project is an Imaris
// one: an out bool to the managed host; from Python it takes the flag's starting
// value, as the engine takes its pointer, and gives (found, isImaris).
%include <typemaps.i>
#ifdef SWIGCSHARP
%apply bool* OUTPUT { bool* isImaris };
#endif
#ifdef SWIGPYTHON
%apply bool* INOUT { bool* isImaris };
#endif
%include "projectfileio/ProjectCreation.h"
%clear bool* isImaris;
#ifdef SWIGPYTHON
%apply const std::string& KEY_BYTES { const std::string& key };
#endif
%include "projectfileio/ProjectOpening.h"
%clear const std::string& key;
#ifdef SWIGCSHARP
%inline %{
namespace ProjectIO
{
inline Project OpenProjectWithKeyBytes(const boost::filesystem::path& path, const unsigned char* keyBytes, int length)
{
    return OpenProjectWithKey(path, HostKeyBytes(keyBytes, length));
}
} // namespace ProjectIO
%}
%pragma(csharp) modulecode=%{
  public static Project OpenProjectWithKey(path path, byte[] key) {
    if (key == null)
      throw new global::System.ArgumentNullException("key");
    return OpenProjectWithKeyBytes(path, key, key.Length);
  }
%}
#endif
// MouseLight trees open from their JSON file; the implementation stays inside.
namespace ProjectIO
{
Project OpenMouselight(const boost::filesystem::path& jsonFile);
} // namespace ProjectIO

// The reader of a project's mask octree file, for mask statistics and export:
// the block of a node or of a point, with the node's origin.
%template(RasterVec3Pair) std::pair<Raster, glm::vec3>;
ZV_WAITING(MaskOctreeReader::GetBlock)
ZV_WAITING(MaskOctreeReader::GetBlockByPoint)
class MaskOctreeReader
{
public:
    MaskOctreeReader();
    void Init(ProjectIO::Project project, int dataType, int channels, glm::ivec3 blockSize, int frameCount,
              int pyramidHeight);
    Raster GetBlock(int timepoint, int node, MemoryReservation reservation);
    // The level asked for goes in and the level of the block found comes out:
    // (block, level) to Python, a ref int to the managed host.
    %apply int& INOUT { int& level };
    std::pair<Raster, glm::vec3> GetBlockByPoint(unsigned timepoint, int& level, glm::vec3 point);
    %clear int& level;
    glm::vec3 GetBlockOffset(unsigned timepoint, int level, int index);
};

// Mask statistics of a project as a CSV table, run on the caller's thread and
// watched or stopped from others; copies carry the state and the results.
%apply const std::string& { std::string& experiment, std::string& path, std::string& prefix };
enum MaskStatsStatus
{
    NotStarted = 0,
    Running = 1,
    Finished = 2,
    Stopped = 3,
};
ZV_WAITING(MaskStatsCalculator::Calculate)
ZV_WAITING(MaskStatsCalculator::ExportResultsToCSV)
class MaskStatsCalculator
{
public:
    MaskStatsCalculator(ProjectIO::Project project);
    MaskStatsCalculator(const MaskStatsCalculator& other);
    bool Calculate(std::string& experiment, bool wholeVolume, int roiId = 0);
    void Stop();
    MaskStatsStatus GetMaskStatisticsStatus() const;
    uint64_t GetNumVoxelsProcessed() const;
    uint64_t GetTotalVoxelCount() const;
    bool ExportResultsToCSV(std::string& path);
};

// Boxes of the mask octree as rasters, and the image and mask slice export. An
// extractor built with a Core shows its exports on that Core's room.
class Core;
ZV_WAITING(MaskOctreeRasterExtractor::ExportTiffFile)
ZV_WAITING(MaskOctreeRasterExtractor::GetCustomBlock)
class MaskOctreeRasterExtractor
{
public:
    void ExportTiffFile(ProjectIO::Project project, std::string& prefix, std::vector<int> channels,
                        bool exportMask = true, glm::ivec3 offset = glm::ivec3(0), glm::ivec3 size = glm::ivec3(0));
    Raster GetCustomBlock(ProjectIO::Project project, int frame, int level, glm::vec3 corner, glm::vec3 size);
    void SetShouldCancel(bool cancel);
};
%extend MaskOctreeRasterExtractor
{
    MaskOctreeRasterExtractor(Core* owner = nullptr)
    {
        return new MaskOctreeRasterExtractor(owner ? owner->GetRoom() : nullptr);
    }
}

// The point trace store: the host builds its own or reaches a project's, and
// edits, queries, exports and imports its traces. The nested records keep their
// outer name (PointTraceManager_Trace).
%rename(PointTraceManager_Trace) PointTraceManager::Trace;
%rename(PointTraceManager_NearestPoint) PointTraceManager::NearestPoint;
%shared_ptr(PointTraceManager)
%ignore TQSerialisation::Transfer;
%include "foundation/pointtracemanager/PointTraceManager.h"
%template(PointMap) std::map<uint32_t, glm::vec3>;
%template(PointTraceList) std::vector<PointTraceManager::Trace>;
%template(BoolVec3Pair) std::pair<bool, glm::vec3>;

// The tracking-series store: the host builds one on a project's database, exports
// or imports its series and edits one series by its grab handle. The nested record
// keeps its outer name. The handle and the store's scene of handles cross as opaque
// shared handles, which the host releases; a missing handle is refused before an
// edit, except by SetHighlightedPoint, for which null clears the highlight.
%{
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
%}
%shared_ptr(InteractiveObject)
%shared_ptr(ObjectScene)
%nodefaultctor InteractiveObject;
%nodefaultctor ObjectScene;
class InteractiveObject
{
public:
    virtual ~InteractiveObject();
};
typedef std::shared_ptr<InteractiveObject> InteractiveObjectPtr;
class ObjectScene
{
public:
    ~ObjectScene();
};
#ifdef SWIGCSHARP
%typemap(check, canthrow=1) InteractiveObjectPtr handle
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null InteractiveObjectPtr", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
%typemap(check) InteractiveObjectPtr handle
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "Attempt to dereference null InteractiveObjectPtr");
    }
%}
#endif
%ignore OnionTrackingManager::SetHighlightedPoint;
%rename(SetHighlightedPoint) OnionTrackingManager::HostSetHighlightedPoint;
%extend OnionTrackingManager
{
    void HostSetHighlightedPoint(InteractiveObjectPtr handleOrNull)
    {
        $self->SetHighlightedPoint(std::move(handleOrNull));
    }
}
%rename(OnionTrackingManager_OnionPointSeries) OnionTrackingManager::OnionPointSeries;
// The host reads the series from its own thread while the frames change them: it gets
// a copy taken under the store's lock.
%ignore OnionTrackingManager::GetMultiTrackingPoints;
%ignore OnionTrackingManager::CopyMultiTrackingPoints;
%rename(GetMultiTrackingPoints) OnionTrackingManager::HostMultiTrackingPoints;
%include "foundation/oniontrackingmanager/OnionColorTable.h"
%include "foundation/oniontrackingmanager/OnionTrackingManager.h"
%template(FramePositionMap) std::map<int, glm::vec3>;
%template(MultiTrackingPoints) std::map<int, OnionTrackingManager::OnionPointSeries>;
%clear InteractiveObjectPtr handle;
%extend OnionTrackingManager
{
    std::map<int, OnionTrackingManager::OnionPointSeries> HostMultiTrackingPoints() const
    {
        return $self->CopyMultiTrackingPoints();
    }
}
%extend BaseProject
{
    // The project's tracking store; it lives as long as the project.
    OnionTrackingManager* GetOnionTrackingManager() { return $self->GetOnionTrackingManager().get(); }
}
// The counting point store: the host builds its own, edits and queries its points
// and moves them through files.
%rename(CountingPointManager_ColorPoint) CountingPointManager::ColorPoint;
%rename(CountingPointManager_ProofPoint) CountingPointManager::ProofPoint;
%shared_ptr(CountingPointManager)
%ignore CountingPointManager::kPointsName;
%ignore CountingPointManager::kLastTempPointsName;
%ignore CountingPointManager::kSendLimit;
%ignore CountingPointManager::InjectCore;
%ignore CountingPointManager::GetNextUniqueID;
%ignore CountingPointManager::CreateMaskRasterWithPoints(IOverlapMask&);
%ignore CountingPointManager::MaskInvocationGrid;
%ignore CountingPointManager::MaskWorkGroups;
%template(Vec3Pair) std::pair<glm::vec3, glm::vec3>;
%include "foundation/countingpointmanager/CountingPointManager.h"
// The mask pass on a project's overlap mask; a project without one is left alone.
class BaseProject;
%extend CountingPointManager
{
    void CreateMaskRasterWithPoints(BaseProject* project)
    {
        if (IOverlapMask* mask = project ? project->GetOverlapMask() : nullptr)
            $self->CreateMaskRasterWithPoints(*mask);
    }
}
%template(ColorPointList) std::vector<CountingPointManager::ColorPoint>;
%template(IntIntMap) std::map<int, int>;
%template(BoolPair) std::pair<bool, bool>;
// The skeleton store: the host builds its own, loads it from a project's database
// and walks, edits, imports and exports its skeleton.
%shared_ptr(SWCManager)
%template(Int64BoolMap) std::map<int64_t, bool>;
%template(Int64Int64Map) std::map<int64_t, int64_t>;
// Helper points of assisted tracing, and what the tracing, display and Sholl calls take.
typedef std::vector<double> point_t;
typedef std::vector<std::vector<double>> pointVec;
%template(DoubleVector) std::vector<double>;
%template(PointVector) std::vector<std::vector<double>>;
%include "foundation/swcmanager/SkeletonScene.h"
%rename(SWCManager_ContractedNode) SWCManager::ContractedNode;
// The tests' watch on assisted tracing takes engine functions, which no host makes.
%ignore SWCManager::SetHelperGraphProgress;
%ignore SWCManager::SetPathSearchStart;
%ignore SWCManager::TeleportToNextNode(ISkeletonPlacement&, const TQ::Camera&, const glm::vec3&);
#ifdef SWIGCSHARP
%typemap(in, canthrow=1) glm::vec3& point
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null glm::vec3", 0);
        return $null;
    }
%}
#endif
%include "foundation/swcmanager/SWCManager.h"
%clear glm::vec3& point;
// Proofreading with a project: its name names the proofreading file, and the
// teleport moves its placement. Without a project (or camera) nothing happens.
class BaseProject;
%extend SWCManager
{
    bool UndoLastVisit(BaseProject* project)
    {
        return project && $self->UndoLastVisit(project->GetProjectName());
    }
    void WriteJSON(BaseProject* project)
    {
        if (project)
            $self->WriteJSON(project->GetProjectName());
    }
    bool ReadJSON(BaseProject* project)
    {
        return project && $self->ReadJSON(project->GetProjectName());
    }
    void TeleportToNextNode(BaseProject* project, const TQ::Camera* camera, glm::vec3 target)
    {
        ITransformation* transformation = project ? project->GetTransformation() : nullptr;
        if (!transformation || !camera)
            return;
        TransformationPlacement placement(*transformation);
        $self->TeleportToNextNode(placement, *camera, target);
    }
}

// The decoration store: the host builds its own or reaches a project's, and edits
// its arrows and boxes. The records keep the store's name (DecoratorToolManager_Arrow);
// the store reaches the session through the host's Core.
%rename(DecoratorToolManager_Arrow) StateSync::ArrowRecord;
%rename(DecoratorToolManager_Box) StateSync::BoxRecord;
namespace StateSync
{
struct ArrowRecord
{
    glm::vec4 a;
    glm::vec4 b;
    glm::vec2 threshold_along;
    glm::ivec4 color;
    glm::ivec4 alternativeColor;
    float length;
    float aRadius;
    float bRadius;
    bool isSelected;
    int32_t id;
};
struct BoxRecord
{
    glm::vec4 min;
    glm::vec4 max;
    glm::ivec4 color;
    glm::ivec4 alternativeColor;
    float edgeRadius;
    bool isSelected;
    int32_t id;
};
} // namespace StateSync
class Core;
%shared_ptr(DecoratorToolManager)
%ignore DecoratorToolManager::InjectCore(IProjectHost*);
%extend DecoratorToolManager
{
    void InjectCore(Core* core)
    {
        $self->InjectCore(core ? core->GetProjectHost() : nullptr);
    }
}
%include "foundation/decoratortoolmanager/DecoratorToolManager.h"
%template(ArrowList) std::vector<StateSync::ArrowRecord>;
%template(BoxList) std::vector<StateSync::BoxRecord>;

// The measurement store is handed to the host whole; none of its operations is exported.
%shared_ptr(MeasuringToolManager)
class MeasuringToolManager
{
private:
    MeasuringToolManager();
};

// The label store is handed to the host whole; none of its operations is exported.
%shared_ptr(LabelManager)
class LabelManager
{
private:
    LabelManager();
};

// The region store: the host builds its own or reaches a project's, keeps its
// saved regions, sets and measures the box and thresholds masks.
// Filling the overlap mask from a closed surface: the host's volume renderer (its GL
// context current; an octree driver's Init gives its mask the project's block size)
// and a collider over the surface that the host builds from its triangles. Both are the host's and must live until the fill is done
// (GetHasRunningTasks false, after Update has run its completion). A missing box,
// matrix, renderer or collider is refused before the store is asked.
%template(FloatVector) std::vector<float>;
%template(UInt32Vector) std::vector<uint32_t>;
class MeshCollider
{
public:
    MeshCollider();
    void SetGeometry(std::vector<float>& vertices, std::vector<uint32_t>& indices);
    size_t GetTriangleCount() const;
};
#ifdef SWIGCSHARP
%typemap(check, canthrow=1) DenseVoxelRenderer* maskRenderer
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null DenseVoxelRenderer", 0);
        return $null;
    }
%}
%typemap(check, canthrow=1) MeshCollider* collider
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null MeshCollider", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
%typemap(check) DenseVoxelRenderer* maskRenderer
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "Attempt to dereference null DenseVoxelRenderer");
    }
%}
%typemap(check) MeshCollider* collider
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "Attempt to dereference null MeshCollider");
    }
%}
#endif
class DenseVoxelRenderer;
%extend ROIManager
{
    void MeshToMask(const std::pair<glm::vec3, glm::vec3>& roiBox, const std::pair<glm::vec3, glm::vec3>& volumeBox,
                    const glm::mat4& voxelToMesh, DenseVoxelRenderer* maskRenderer, MeshCollider* collider)
    {
        // The host keeps the renderer: the store's share of it owns nothing.
        const std::shared_ptr<DenseVoxelRenderer> renderer(maskRenderer, [](DenseVoxelRenderer*) {});
        $self->MeshToMask(roiBox, volumeBox, voxelToMesh, std::make_shared<DenseRoiRenderer>(renderer), collider);
    }
}

%rename(ROIManager_RoiMeta) ROIManager::RoiMeta;
%shared_ptr(ROIManager)
%ignore ROIManager::ROIManager(IRoiHost*, bool);
%ignore ROIManager::ROIManager(std::unique_ptr<IRoiHost>, bool);
%ignore ROIManager::MeshToMask(const aabbf&, const aabbf&, const glm::mat4&, dvrPtr, MeshCollider*);
%ignore ROIManager::GetTaskManager;
%ignore ROIManager::SetDrawnBox;
%ignore ROIManager::BoxCorners;
%ignore ROIManager::BoxEdges;
%ignore ROIManager::GetRoiEdges;
%ignore ROIManager::RunCompletions;
%ignore ROIManager::PushUndoIdPair;
%ignore ROIManager::PopUndoIdPair;
%ignore ROIManager::RoiMeta::kStoredSize;
%ignore TQSerialisation::Transfer;
%template(IntBoolPair) std::pair<int, bool>;
%include "foundation/roimanager/ROIManager.h"
%clear DenseVoxelRenderer* maskRenderer;
%clear MeshCollider* collider;
%template(RoiMetaList) std::vector<ROIManager::RoiMeta>;
%extend ROIManager
{
    ROIManager(Core* core, bool isAttached)
    {
        return new ROIManager(std::make_unique<HostRoiHost>(core ? core->GetProjectHost() : nullptr, isAttached), isAttached);
    }
}

// The project's ray caster reaches the host only as an opaque handle.
class RayCaster;

// The drawing store reaches the host only as a handle: its operations are not exported.
%shared_ptr(DrawingManager)
class DrawingManager
{
private:
    DrawingManager();
};

// Projects as the host holds them: what it reaches through them. The structure
// manager a project hands out is a shared handle (its operations are wrapped below).
%shared_ptr(PDBManager)
class BaseProject
{
public:
    virtual RayCaster* GetRayCaster();
    std::shared_ptr<PointTraceManager> GetPointTraceManager() const;
    std::shared_ptr<DecoratorToolManager> GetDecoratorToolManager() const;
    std::shared_ptr<MeasuringToolManager> GetMeasuringToolManager() const;
    std::shared_ptr<CountingPointManager> GetCountingPointManager() const;
    std::shared_ptr<LabelManager> GetLabelManager() const;
    std::shared_ptr<ROIManager> GetROIManager() const;
    std::shared_ptr<SWCManager> GetSWCManager() const;
    std::shared_ptr<DrawingManager> GetDrawingManager() const;

private:
    BaseProject();
};
class VoxelProject : public BaseProject
{
private:
    VoxelProject();
};

// Reading a project by voxel position.
%ignore PositionedBlock;
%ignore GetBlockAtPosition;
%ignore ResampleProjectRegion;
ZV_WAITING_BEGIN
%include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
ZV_WAITING_END

// Conversion of a reader into a project.
%ignore ConversionDriver::operator=;
%ignore ConversionDriver::SetFreeRAMSource;
%ignore ConversionDriver::SetBrickVoxelCeiling;
ZV_WAITING_BEGIN
%include "foundation/voxels/conversion/ConversionDriver.h"
ZV_WAITING_END

// Registration of up to four image series before their conversion. The backend
// seam belongs to the tests; the program is a setting.
%ignore ElastixRegistration::kMaxImages;
%ignore ElastixRegistration::kProgramSetting;
%ignore ElastixRegistration::SetBackend;
%ignore ElastixRegistration::Impl;
#ifdef SWIGCSHARP
// A missing list of file names is reported as the host expects it.
%typemap(in, canthrow=1) const std::vector<std::string>& files, const std::vector<std::string>& targets
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "std::vector< std::string > const & type is null", 0);
        return $null;
    }
%}
#endif
ZV_WAITING_BEGIN
%include "foundation/voxels/imageprocessing/registration/ElastixRegistration.h"
ZV_WAITING_END
#ifdef SWIGCSHARP
%clear const std::vector<std::string>& files, const std::vector<std::string>& targets;
#endif

// The configuration store. The host hears of every change of a variable through its
// callback object's void callback; null stops it.
%ignore ConfigManager::SetVariableChangedCallback(const std::function<void()>&);
%extend ConfigManager {
    static void SetVariableChangedCallback(IHostCallback* callback)
    {
        ConfigManager::SetVariableChangedCallback(HostVoidCallback(callback));
    }
}
%ignore ConfigManager::SetFileAccess;
%ignore ConfigManager::m_variables;
%ignore ConfigManager::m_constants;
%ignore ConfigManager::m_variableChangedCallback;
%ignore ConfigManager::m_fileMutex;
%include "configsettings/ConfigManager.h"

// Crash dumps. The built-in log key stays inside the engine.
%ignore CrashDump::kDefaultLogKey;
%ignore CrashDump::AddPostMortem;
%include "tqframework/crashdump/CrashDump.h"

// JSON documents (render settings, cards) cross as handles: made from a string,
// which the readers take as the document's text, and read back as text.
namespace Json
{
%rename(JsonValue) Value;
class Value
{
public:
    Value();
    Value(const std::string& text);
    std::string toStyledString() const;
};
} // namespace Json

// GL resources the render state hands out; the host only holds and releases them.
%shared_ptr(TQ::Texture)
%shared_ptr(TQ::Shader)
namespace TQ
{
class Texture
{
private:
    Texture();
};
typedef std::shared_ptr<Texture> TexturePtr;
class Shader
{
private:
    Shader();
};
} // namespace TQ

// Render state; what a channel switch tells the rest of the application crosses
// as a plain pointer (null: nothing to tell). The nested types keep their outer names: RenderSchemes_Render,
// RenderSchemes_Render_Option and so on.
%rename(RenderSchemes_Render) RenderSchemes::Render;
%rename(RenderSchemes_Render_Option) RenderSchemes::Render::Option;
%rename(RenderSchemes_Render_Rule) RenderSchemes::Render::Rule;
%rename(RenderSchemes_Render_Variant) RenderSchemes::Render::Variant;
%ignore RenderParameter::kComponents;
%include "foundation/voxels/renderschemes/RenderParameter.h"
%template(RenderSchemes_Render_Parameter) RenderParameter<float>;
%template(RenderSchemes_Render_Vec2Parameter) RenderParameter<glm::vec2>;
%template(RenderSchemes_Render_Vec3Parameter) RenderParameter<glm::vec3>;
%template(RenderSchemes_Render_Vec4Parameter) RenderParameter<glm::vec4>;

// The registry itself, the variant enumeration and the parameter look-ups stay
// inside; the host works on a project's copy.
%ignore RenderSliderSharing;
%ignore RenderSchemes::operator=;
%ignore RenderSchemes::k_transferFunctionPaletteID;
%ignore RenderSchemes::SchemeRenders;
%ignore RenderSchemes::SchemePaletteTextures;
%ignore RenderSchemes::SchemePaletteIds;
%ignore RenderSchemes::SchemePaletteRasters;
%ignore RenderSchemes::Render::EnumerateVariants;
%ignore RenderSchemes::Render::FindFloatParameter;
%ignore RenderSchemes::Render::FindVec2Parameter;
%ignore RenderSchemes::Render::FindVec3Parameter;
%ignore RenderSchemes::Render::FindVec4Parameter;
%ignore RenderSchemes::Render::GetVariants;
%ignore RenderSchemes::Render::GetRules;
%ignore RenderSchemes::Render::GetFragmentShaderName;
%ignore RenderSchemes::Render::GetVertexShaderName;
%ignore RenderSchemes::Render::GetDefaultDefines;
%apply const char* name { const char* path, const char* uniform };
%include "foundation/voxels/renderschemes/RenderSchemes.h"
%template(RenderSchemes_Render_OptionVector) std::vector<RenderSchemes::Render::Option>;
%template(RenderSchemes_Render_OptionMap) std::map<std::string, RenderSchemes::Render::Option>;
%template(RenderSchemes_Render_RuleMap) std::map<std::string, RenderSchemes::Render::Rule>;
%template(RenderSchemes_Render_ParameterVector) std::vector<RenderSchemes::Render::Parameter>;
%template(RenderSchemes_Render_Vec2ParameterVector) std::vector<RenderSchemes::Render::Vec2Parameter>;
%template(RenderSchemes_Render_Vec3ParameterVector) std::vector<RenderSchemes::Render::Vec3Parameter>;
%template(RenderSchemes_Render_Vec4ParameterVector) std::vector<RenderSchemes::Render::Vec4Parameter>;
%template(StringMap) std::map<std::string, std::string>;
%template(Vec4Pair) std::pair<glm::vec4, glm::vec4>;

// The volume library. Host callback objects cross as plain pointers.
%rename(VolumeLibrary_LibraryEntry) VolumeLibrary::LibraryEntry;
%ignore VolumeLibrary::kIndexName;
%include "datalibraries/VolumeLibrary.h"
%template(VolumeLibraryList) std::vector<VolumeLibrary::LibraryEntry>;

// The supplemental library of slides with its slide-show archives.
%rename(SupplementalLibrary_SupplementalFileEntry) SupplementalLibrary::SupplementalFileEntry;
%ignore SupplementalLibrary::kIndexName;
%ignore SupplementalLibrary::kFolderName;
%ignore SupplementalLibrary::kActiveFolderSetting;
%include "datalibraries/SupplementalLibrary.h"
%template(SupplementalFileMap)
    std::map<SupplementalLibrary::SupplementalFileFormat, std::vector<boost::filesystem::path>>;
%template(SupplementalIndexMap) std::map<boost::filesystem::path, int32_t>;

// Cards. A manager the host builds has no capture source; its pictures are written
// and encoded as the application's are. The restore wiring and the pending shared
// card belong to the application.
%{
#include "core/CardPictureWriter.h"

namespace
{
// The writer keeps nothing of its own: one serves every manager a host builds.
ICardPictureWriter* HostCardPictures()
{
    static CardPictureWriter s_pictures;
    return &s_pictures;
}
} // namespace
%}
%ignore TQSerialisation::WriteCardRecord;
%ignore TQSerialisation::ReadCardRecord;
%include "datalibraries/CardRecord.h"
%template(ProjectCards) std::map<std::string, CardRecord>;
%template(SharedCardState) std::pair<bool, CardRecord>;
%typemap(in, numinputs=0) ICardCaptureSource* source
%{
    $1 = nullptr;
%}
%typemap(in, numinputs=0) ICardPictureWriter* pictures
%{
    $1 = HostCardPictures();
%}
%ignore CardManager::CardManager(ICardCaptureSource*);
%ignore CardManager::CardManager();
%ignore CardManager::IsStoreOpen;
%ignore CardManager::SetRestoreContext;
%ignore CardManager::SetSharedCard;
%ignore CardManager::GetRefreshProjectInfoCallback;
%ignore CardManager::MakeCardId;
// The form that tells its outcome serves the camera tool; the host has its saved-card callback.
%ignore CardManager::SaveCard(CardRecord, Raster, std::function<void(bool)>);
%ignore ICardCaptureSource;
%ignore ICardPictureWriter;
%include "datalibraries/CardManager.h"

// The application's About information: the parsed list and the records the host
// may mirror.
%ignore AboutJSONParser::kFileName;
%include "aboutjsonparser/AboutJSONParser.h"
%template(AboutLicenseList) std::vector<AboutJSONParser::AboutLicenseEntry>;

// The user's account: log-in, log-out, account operations, the record and the cloud
// credentials. The records keep their outer name (UserAuthenticator_LoginFields); the
// file format and the expiry test stay inside.
%rename(UserAuthenticator_AWSCredentials) UserAuthenticator::AWSCredentials;
%rename(UserAuthenticator_UserCredentials) UserAuthenticator::UserCredentials;
%rename(UserAuthenticator_LoginFields) UserAuthenticator::LoginFields;
%rename(UserAuthenticator_NewUserFields) UserAuthenticator::NewUserFields;
%rename(UserAuthenticator_UpdatePasswordFields) UserAuthenticator::UpdatePasswordFields;
%ignore UserAuthenticator::kCredentialsFile;
%ignore UserAuthenticator::kBackendAddressSetting;
%ignore UserAuthenticator::kAccountServiceSetting;
%ignore UserAuthenticator::kAccountIdSetting;
%ignore UserAuthenticator::IsExpired;
%ignore UserAuthenticator::ReadCredentials;
%ignore UserAuthenticator::WriteCredentials;
#ifdef SWIGCSHARP
// A missing record reaches the host in the words it expects.
%typemap(in, canthrow=1) const UserAuthenticator::LoginFields&, const UserAuthenticator::NewUserFields&,
                         const UserAuthenticator::UpdatePasswordFields&
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "$1_type type is null", 0);
        return $null;
    }
%}
#endif
ZV_WAITING_BEGIN
%include "online/accounts/UserAuthenticator.h"
ZV_WAITING_END

// The user's cloud folder. A task's start function and transfer handle cross as
// opaque handles to the task's own; the handler's own bookkeeping of a task stays
// inside.
%template(StringToSizeMap) std::map<std::string, uint64_t>;
%ignore S3TransferTask::startedRef;
%ignore S3TransferTask::completedRef;
%ignore S3TransferTask::retries;
%ignore S3TransferTask::StartTransfer;
%rename(StartTransfer) S3TransferTask::HostStartTransfer;
%{
using S3TransferStart = std::function<std::shared_ptr<CloudSdk::TransferHandle>()>;
S3TransferStart* S3TransferTask_HostStartTransfer_get(S3TransferTask* task)
{
    return &task->StartTransfer;
}
void S3TransferTask_HostStartTransfer_set(S3TransferTask* task, S3TransferStart* start)
{
    task->StartTransfer = start ? *start : S3TransferStart();
}
%}
%extend S3TransferTask
{
    std::function<std::shared_ptr<CloudSdk::TransferHandle>()>* HostStartTransfer;
}
%ignore S3Handler::kEndpointSetting;
%ignore S3Handler::kBucketSetting;
%ignore S3Handler::kRegionSetting;
%ignore S3Handler::kRetryLimitSetting;
%ignore S3Handler::kSettingsObject;
%ignore S3Handler::kMaxListingPages;
%ignore S3Handler::UserIdFromRole;
%include "cloudstorage/S3TransferTask.h"
ZV_WAITING_BEGIN
%include "cloudstorage/S3Handler.h"
ZV_WAITING_END

// The user's cloud machines and the PowerShell commands run on them. The listed
// instance keeps its outer name (EC2Handler_InstanceDetails); the cloud-rendering
// status reporter reaches the host only as the opaque pointer Core hands out.
%rename(EC2Handler_InstanceDetails) EC2Handler::InstanceDetails;
%ignore SSMHandler::kPowerShellDocument;
ZV_WAITING_BEGIN
%include "cloudcompute/EC2Handler.h"
ZV_WAITING_END
%template(InstanceDetailsList) std::vector<EC2Handler::InstanceDetails>;
ZV_WAITING_BEGIN
%include "cloudcompute/SSMHandler.h"
ZV_WAITING_END

// Publishing on the sample-data service, and the clients of the public catalogues
// with their records. The settings' names, the form builder and the catalogues'
// shared client stay inside.
%ignore GalleryRelay::kServiceAddressSetting;
%ignore GalleryRelay::kRelayAddressSetting;
%ignore GalleryRelay::kUploadFailedText;
%ignore GalleryRelay::kMaxNotesBytes;
%ignore GalleryRelay::BuildFormAddress;
ZV_WAITING_BEGIN
%include "gallery/GalleryRelay.h"
ZV_WAITING_END
%ignore CatalogueClient;
ZV_WAITING_BEGIN
%include "datalibraries/PresentationsDataSupplier.h"
ZV_WAITING_END
ZV_WAITING_BEGIN
%include "datalibraries/ViewDataSupplier.h"
ZV_WAITING_END
// The presentation library's list already carries the name PresentationEntryList.
%template(CataloguePresentationEntryList) std::vector<PresentationEntry>;
%template(ViewProjectList) std::vector<ViewProject>;

// Files and the shared world state. The host holds files by handle: a handle from
// the file system, or one over a growable memory file in which it builds records.
// The file behind a handle is shared with the handle; the raw byte and pointer
// forms stay inside, the typed reads and writes cross.
%{
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
%}
%shared_ptr(TQ::IFile)
%shared_ptr(TQ::MemoryFileBase)
%shared_ptr(TQ::MemoryFileAppenable)
namespace TQ
{
class IFile
{
public:
    enum MODE
    {
        FILE_READ = 0,
        FILE_WRITE = 1,
        FILE_APPEND = 2,
        FILE_APPEND_PLUS = 3,
        FILE_READ_UPDATE = 4,
        FILE_WRITE_UPDATE = 5,
        FILE_APPEND_UPDATE = 6,
    };
    virtual ~IFile();

private:
    IFile();
};
typedef std::shared_ptr<IFile> IFilePtr;
class MemoryFileBase : public IFile
{
private:
    MemoryFileBase();
};
class MemoryFileAppenable : public MemoryFileBase
{
public:
    MemoryFileAppenable();
};
} // namespace TQ
// An empty handle has no file to act on: the host's handles always have one.
%ignore TQ::FileHandle::FileHandle();
#ifdef SWIGCSHARP
%typemap(check, canthrow=1) TQ::IFilePtr file
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null TQ::IFile", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
%typemap(check) TQ::IFilePtr file
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "a file handle needs a file");
    }
%}
#endif
%ignore TQ::FileHandle::Read;
%ignore TQ::FileHandle::Write;
%ignore TQ::FileHandle::GetPointer;
%ignore TQ::FileHandle::GetPointerConst;
%ignore TQ::FileHandle::GetFile;
%ignore TQ::FileHandle::ReadCompressed;
%ignore TQ::FileHandle::WriteCompressed;
// The typed reads give the value back: (read, value) to Python, an out value to
// the managed host.
%apply bool& OUTPUT { bool& value };
%apply signed char& OUTPUT { int8_t& value };
%apply short& OUTPUT { int16_t& value };
%apply unsigned short& OUTPUT { uint16_t& value };
%apply int& OUTPUT { int32_t& value };
%apply unsigned int& OUTPUT { uint32_t& value };
%apply long& OUTPUT { int64_t& value };
%apply unsigned long& OUTPUT { uint64_t& value };
%apply float& OUTPUT { float& value };
%apply double& OUTPUT { double& value };
ZV_TEXT_OUT(value)
%include "tqframework/tqfilesystem/FileHandle.h"
%clear bool& value, int8_t& value, int16_t& value, uint16_t& value, int32_t& value, uint32_t& value, int64_t& value,
       uint64_t& value, float& value, double& value;
ZV_CLEAR_TEXT_OUT(value)
// The records' bytes are read and written through their handles.
%ignore StateSync::WorldState::operator=;
%ignore StateSync::WorldState::GetGlobalBytes;
%ignore StateSync::WorldState::GetUserAudioBytes;
%ignore StateSync::WorldState::m_dynamicState;
%include "statesync/WorldState.h"

// Narration files and the narration library. The host reads and writes every
// member of the record (its streams are file handles) and saves records; the
// binary form stays inside. Host callbacks cross as plain pointers.
%{
#include "datalibraries/NarrationLibrary.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSaving.h"
%}
%rename(NarrationFile_NarrationFileHeader) NarrationFile::NarrationFileHeader;
%rename(NarrationFile_Narration) NarrationFile::Narration;
%ignore NarrationFile::NewStream;
%include "narration/NarrationFile.h"
%include "narration/NarrationFileSaving.h"
%ignore NarrationLibrary::kIndexName;
%include "datalibraries/NarrationLibrary.h"
// Learning modules: the host builds modules and multiple-choice questions, loads
// lesson files, runs modules on Core's runner (or a runner of its own on that Core)
// and reads every exercise's state and results. The exercises reach the application
// through Core; the per-frame steps, the controllers and the toolchain stay inside.
%{
#include "learningmodules/IExercise.h"
#include "learningmodules/LearningModule.h"
#include "learningmodules/LearningModuleLoader.h"
#include "learningmodules/LearningModuleState.h"
#include "learningmodules/MultipleChoiceExercise.h"

// What a Core's exercises reach the application through; null without a runner.
static IExerciseHost* ExerciseHostOf(Core* core)
{
    const LearningModuleState* runner = core ? core->GetLearningModuleState() : nullptr;
    return runner ? runner->GetHost() : nullptr;
}
%}
class Core;
%shared_ptr(IExercise)
%shared_ptr(MultipleChoiceExercise)
%rename(IExercise_Results) IExercise::Results;
%rename(LearningModule_ExerciseInfo) LearningModule::ExerciseInfo;
%ignore IExercise::Update;
%ignore IExercise::Init;
%ignore IExercise::OnPress;
%ignore IExercise::OnUnpress;
%ignore IExercise::SetCallback;
%ignore IExercise::SetToolchain;
%ignore IExercise::operator=;
%include "learningmodules/IExercise.h"
%ignore ExerciseTypes::kNone;
%include "learningmodules/LearningModule.h"
%template(ExerciseInfoVector) std::vector<LearningModule::ExerciseInfo>;
%template(LearningModuleList) std::vector<LearningModule>;
%ignore MultipleChoiceExercise::MultipleChoiceExercise(IExerciseHost*, std::string, std::string, int32_t,
                                                       std::vector<std::string>, std::string);
%ignore MultipleChoiceExercise::Init;
%extend MultipleChoiceExercise
{
    MultipleChoiceExercise(Core* core, std::string prompt, std::string explanation, int32_t points,
                           std::vector<std::string> options, std::string answer)
    {
        return new MultipleChoiceExercise(ExerciseHostOf(core), std::move(prompt), std::move(explanation), points,
                                          std::move(options), std::move(answer));
    }
}
%include "learningmodules/MultipleChoiceExercise.h"
%ignore LearningModuleLoader::LearningModuleLoader(IExerciseHost*);
%extend LearningModuleLoader
{
    LearningModuleLoader(Core* core)
    {
        return new LearningModuleLoader(ExerciseHostOf(core));
    }
}
%include "learningmodules/LearningModuleLoader.h"
%ignore LearningModuleState::LearningModuleState(IExerciseHost*);
%ignore LearningModuleState::SetToolchain;
%ignore LearningModuleState::OnPress;
%ignore LearningModuleState::OnUnpress;
%ignore LearningModuleState::GetHost;
%extend LearningModuleState
{
    LearningModuleState(Core* core)
    {
        return new LearningModuleState(ExerciseHostOf(core));
    }
}
%include "learningmodules/LearningModuleState.h"

// Presentation files and their writer. The host reads and writes every member of
// the record and of its nested types and writes new presentations; the binary form
// stays inside.
%{
#include "learningmodules/LearningModule.h"
#include "presentations/PresentationFile.h"
#include "presentations/PresentationFileWriter.h"
%}
%rename(PresentationFile_PresentationFileHeader) PresentationFile::PresentationFileHeader;
%rename(PresentationFile_NarrationProject) PresentationFile::NarrationProject;
%rename(PresentationFile_SupplementaryFile) PresentationFile::SupplementaryFile;
%rename(PresentationFile_Narration) PresentationFile::Narration;
%rename(PresentationFile_PresentationInfo) PresentationFile::PresentationInfo;
%rename(PresentationFile_ExerciseInfo) PresentationFile::ExerciseInfo;
%ignore PresentationFile::PresentationFileHeader::kEncryptedBit;
%include "presentations/PresentationFile.h"
%template(PresentationProjectList) std::vector<PresentationFile::NarrationProject>;
%template(PresentationSupplementaryFileList) std::vector<PresentationFile::SupplementaryFile>;
%template(PresentationNarrationList) std::vector<PresentationFile::Narration>;
%template(PresentationItemTypeList) std::vector<PresentationFile::PresentationItemType>;
%include "presentations/PresentationFileWriter.h"
// The virtual display, as Core::GetVirtualDisplay hands it out. Controllers cross as
// opaque shared handles; the display's set-up, its clock, its targets and its grab
// handle stay inside. A missing hit, controller or vector is refused before the
// display is asked.
%shared_ptr(TQ::VR::IController)
namespace TQ
{
namespace VR
{
%nodefaultctor IController;
class IController
{
public:
    virtual ~IController();
};
typedef std::shared_ptr<IController> IControllerPtr;
} // namespace VR
} // namespace TQ
#ifdef SWIGCSHARP
%typemap(in, canthrow=1) const MenuViewIntersection& hit
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null MenuViewIntersection", 0);
        return $null;
    }
%}
%typemap(in, canthrow=1) const glm::vec3& origin, const glm::vec3& direction
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null glm::vec3", 0);
        return $null;
    }
%}
%typemap(check, canthrow=1) const TQ::VR::IControllerPtr& controller
%{
    if (!$1 || !*$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null TQ::VR::IControllerPtr", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
%typemap(check) const TQ::VR::IControllerPtr& controller
%{
    if (!$1 || !*$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "Attempt to dereference null TQ::VR::IControllerPtr");
    }
%}
#endif
%ignore MenuViewIntersection::kMiss;
%include "virtualdisplay/MenuViewIntersection.h"
%ignore VirtualDisplay::kMiss;
%ignore VirtualDisplay::Init;
%ignore VirtualDisplay::SetClock;
%ignore VirtualDisplay::SetToolListDropdownReset;
%ignore VirtualDisplay::GetFrameBuffer;
%ignore VirtualDisplay::GetSurface;
%ignore VirtualDisplay::SetScreenSize;
%ignore VirtualDisplay::GetScreenSize;
%ignore VirtualDisplay::SetHandleObject;
%ignore VirtualDisplay::GetHandleObject;
%include "virtualdisplay/VirtualDisplay.h"
// Other classes' arguments of these names keep their own words.
%clear const glm::vec3& origin;
%clear const glm::vec3& direction;
%clear const MenuViewIntersection& hit;
%clear const TQ::VR::IControllerPtr& controller;

// The narration player as Core::GetNarrationPlayer hands it out; the application
// builds it, and voice blocks stay inside.
%{
#include "narration/player/NarrationPlayer.h"
%}
%ignore NarrationPlayer::NarrationPlayer;
%ignore NarrationPlayer::UpdateAudioBuffer;
%ignore NarrationPlayer::kAudioBlockBytes;
%ignore NarrationPlayer::kCountdownSeconds;
%ignore NarrationPlayer::kPreviewWidth;
%ignore NarrationPlayer::kPreviewHeight;
%include "narration/player/NarrationPlayer.h"

// The key-frame time line as Core::GetKeyFrameManager hands it out: the host reads
// and sets the time, steps, drags and deletes keys, plays the intro and the user's
// sequence, asks for a key-frame video capture and puts the camera back. The
// application builds the manager; its tracks cross as shared handles whose keys the
// host reads and edits, without drawing them or supplying tracks of its own. Like
// every manager of the frame, these run on the frame thread: the host's thread in
// manual mode; in the asynchronous modes the host calls them only between frames.
%{
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"

#include <stdexcept>

// The project's slot on the time line (0 main, 1 attached); a project the
// application does not hold is the host's error.
static bool HeldKeyFrameSlot(const KeyFrameManager& manager, const VoxelProject* project, const char* operation)
{
    const int slot = manager.GetProjectSlot(project);
    if (slot < 0)
        throw std::invalid_argument(std::string("KeyFrameManager::") + operation +
                                    ": the project is neither the current nor the attached project");
    return slot == 1;
}
%}
%shared_ptr(ITrack)
%ignore ITrack::Load;
%ignore ITrack::Draw;
%include "keyframes/ITrack.h"
// The flags the tracks read are the manager's own operations to the host.
%warnfilter(401) KeyFrameManager;
%ignore KeyFrameManager::KeyFrameManager;
%ignore KeyFrameManager::kMinimumTotalTime;
%ignore KeyFrameManager::GetCameraTrack;
%ignore KeyFrameManager::GetWorldStateTrack;
%ignore KeyFrameManager::GetShowRotationHandle;
%ignore KeyFrameManager::GetProjectSlot;
%ignore KeyFrameManager::SetAreMenusDirty(bool);
%ignore KeyFrameManager::SaveStrideAndFoveation(bool);
%ignore KeyFrameManager::RecoverStrideAndFoveation(bool);
#ifdef SWIGCSHARP
%typemap(check, canthrow=1) VoxelProject* project
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null VoxelProject", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
%typemap(check) VoxelProject* project
%{
    if (!$1)
    {
        SWIG_exception_fail(SWIG_ValueError, "Attempt to dereference null VoxelProject");
    }
%}
#endif
%include "keyframes/KeyFrameManager.h"
// A capture's quality settings of one of Core's two projects: the current project
// takes the main slot, the attached project the attached slot.
%extend KeyFrameManager
{
    void SaveStrideAndFoveation(VoxelProject* project)
    {
        $self->SaveStrideAndFoveation(HeldKeyFrameSlot(*$self, project, "SaveStrideAndFoveation"));
    }
    void RecoverStrideAndFoveation(VoxelProject* project)
    {
        $self->RecoverStrideAndFoveation(HeldKeyFrameSlot(*$self, project, "RecoverStrideAndFoveation"));
    }
}
%clear VoxelProject* project;

// The presentation player as Core::GetPresentationManager hands it out; the
// application builds it.
%{
#include "presentations/player/PresentationManager.h"
%}
%ignore PresentationManager::PresentationManager;
%include "presentations/player/PresentationManager.h"

// The presentation library as Core::GetPresentationLibrary hands it out, or one the
// host makes; the key stays in memory.
%{
#include "datalibraries/PresentationLibrary.h"
%}
%rename(PresentationLibrary_PresentationEntry) PresentationLibrary::PresentationEntry;
#ifdef SWIGPYTHON
%apply const std::string& KEY_BYTES { const std::string& key };
#endif
#ifdef SWIGCSHARP
%extend PresentationLibrary
{
    void SetEncryptionKeyBytes(const unsigned char* keyBytes, int length)
    {
        $self->SetEncryptionKey(HostKeyBytes(keyBytes, length));
    }
}
%typemap(cscode) PresentationLibrary %{
  public void SetEncryptionKey(byte[] key) {
    if (key == null)
      throw new global::System.ArgumentNullException("key");
    SetEncryptionKeyBytes(key, key.Length);
  }
%}
#endif
%include "datalibraries/PresentationLibrary.h"
%clear const std::string& key;
%template(PresentationEntryList) std::vector<PresentationLibrary::PresentationEntry>;

// The avatars as Core::GetAvatarManager hands them out: the host downloads and
// deletes the user's own model and asks whether a user's model is in place; Core
// builds the manager and draws the models.
%{
#include "avatarmanager/AvatarManager.h"
%}
%nodefaultctor AvatarManager;
%nodefaultdtor AvatarManager;
class AvatarManager
{
public:
    void AddModel(int slot, const std::string& name = std::string());
    bool DownloadAvatar(const std::string& address, uint8_t version = 0, int slot = -1, bool forOtherUser = false);
    static void DeleteAvatar();
    bool HasUserAvatar(int slot) const;
};
// The slide on the room's TV as Core::GetSupplementalFileManager hands it out, and
// the podium's thumbnail strips (Core::GetPreview, Core::SetPreview). A strip the
// host builds reaches the application through Preview::SetHost with
// Core::GetSlidesHost; Core deletes the strip it holds when it goes.
%{
#include "slides/LibraryPreview.h"
#include "slides/PresentationPreview.h"
#include "slides/Preview.h"
#include "slides/SupplementalFileManager.h"
%}
class ISlidesHost;
%ignore Core::GetNarrationHost;
%ignore Core::GetPresentationHost;
%ignore SupplementalFileManager::SupplementalFileManager;
%ignore SupplementalFileManager::kSharedPictureFile;
%ignore SupplementalFileManager::kCardPictureFile;
%ignore SupplementalFileManager::kSentCardWidth;
%ignore SupplementalFileManager::kSentCardHeight;
%include "slides/SupplementalFileManager.h"
%ignore Preview::GetTextures;
%ignore Preview::GetSizes;
%include "slides/Preview.h"
%ignore PresentationPreview::StartIndexOfNarration;
%ignore PresentationPreview::kLayer;
%ignore PresentationPreview::kFallbackTexture;
%include "slides/PresentationPreview.h"
%ignore LibraryPreview::kLayer;
%ignore LibraryPreview::kCardThumbnailFile;
%include "slides/LibraryPreview.h"

// The manager registry. Managers without host operations of their own cross as
// plain pointers; the adapters through which managers reach the application stay
// inside.
%ignore Core::GetMenuHost;
%ignore Core::GetProjectViewHost;
%ignore Core::GetCardRestoreHost;
%ignore Core::GetCardCaptureSource;
%ignore Core::GetProjectHost;
%ignore Core::GetVRSelectorHost;
%ignore Core::GetCaptureHost;
%ignore Core::GetVirtualDisplayHost;
%ignore Core::GetNNGListener;
%ignore Core::GetProjectNameSnapshot;
%ignore Core::ShareProjectNameSnapshot;
%ignore Core::PublishSnapshots;
%ignore Core::CanCloseZovistaFromLayoutManager;
%include "core/Core.h"

// Links from the desktop as Core::GetDDEHandler hands them out: the host enables the
// sample-data check and receives those links through its callback object.
%ignore DDEHandler::DDEHandler;
%ignore DDEHandler::ReceiveText;
// The window's own join of a room it found; the host joins through its client.
%ignore DDEHandler::JoinFoundRoom;
%include "ddehandler/DDEHandler.h"

// Readers over the open projects: the two side by side as one source, and the
// current project's region as a source of its own.
%shared_ptr(CombinedVolumeReader)
%shared_ptr(ProjectExtractorReader)
%feature("notabstract") CombinedVolumeReader;
%feature("notabstract") ProjectExtractorReader;
%include "foundation/voxels/projectreaders/CombinedVolumeReader.h"
%include "foundation/voxels/projectreaders/ProjectExtractorReader.h"

// Screen and window sizes as the frame hands them to the application.
namespace TQ
{
struct ScreenBufferSizes
{
    int32_t framebufferWidth;
    int32_t framebufferHeight;
    int32_t windowWidth;
    int32_t windowHeight;
};
} // namespace TQ

// The studio camera as Core::GetDroneCamera hands it out; Core builds it and answers
// what it reads of the application.
%{
#include "inworld/DroneCamera.h"
%}
%ignore IDroneCameraHost;
%ignore DroneCamera::DroneCamera;
// Its receiver is the capture receiver wrapped below, a shared handle.
%shared_ptr(CaptureReciever)
%include "inworld/DroneCamera.h"

// Exhibit mode as Core::GetScreenSaver hands it out: the host switches it and asks
// whether the screen saver runs; Core builds it and drives it every frame.
%{
#include "inworld/ScreenSaver.h"
%}
%nodefaultctor ScreenSaver;
%nodefaultdtor ScreenSaver;
class ScreenSaver
{
public:
    void SetIsExhibitMode(bool on);
    bool GetIsExhibitMode() const;
    bool GetIsScreenSaverOn() const;
};

// The VR selector: the device in use and its desktop panel. The device, the panel
// and the managers it reaches stay inside; the host switches, times and binds.
%warnfilter(401) VRSelector;
%ignore VRSelector::VRSelector;
%ignore VRSelector::kWhite;
%ignore VRSelector::kErrorRed;
%ignore VRSelector::SetServices;
%ignore VRSelector::GetServices;
%ignore VRSelector::SetHeadsetFactory;
%ignore VRSelector::Init;
%ignore VRSelector::GetVR;
%ignore VRSelector::GetMessageColor;
%ignore VRSelector::GetPanel;
%ignore VRSelector::TrySetState(int, std::string&);
%ignore VRSelector::EventReceiver_OnEvent;
%include "vrselector/VRSelector.h"

// The usage session and the update check that the application makes at start.
%rename(UsageReporter_Session) UsageReporter::Session;
%template(StringFloatMap) std::map<std::string, float>;
%include "usagereporter/UsageReporter.h"
%include "usagereporter/VersionChecker.h"

// The application object. Handing it a Core of the caller's is for tests that
// build one themselves; the host reaches the application's own through GetCore.
%ignore zvApplication::SetCore;
%ignore zvApplication::GetVRDevice;
%ignore zvApplication::SetCloseCallback;
// The servers a local discovery found come back as the list type of the session's servers.
%include "network/ServerInfo.h"
%template(ServerInfoList) std::vector<ServerInfo>;
%include "zvapplication/zvApplication.h"

// The execution driver: its modes, the run loop and the window state. The GLFW
// window and the frame and hot-key probes stay inside; the host's window handle is
// GetHWND.
%ignore ExecutionDriver::GetWindow;
%ignore ExecutionDriver::GetFrameCount;
%ignore ExecutionDriver::IsHotKeyRegistered;
%include "executiondriver/ExecutionDriver.h"

#ifdef SWIGCSHARP
// The shared-state register: the processor hash that multiplayer peers compare,
// and one state record applied to a world state. World states and file handles
// cross as plain pointers; a missing world state is refused like a missing handle,
// before the handle is read.
%typemap(in, canthrow=1) StateSync::WorldState* state
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null StateSync::WorldState", 0);
        return $null;
    }
%}
// The host asks any processor through the base class.
%ignore IStateProcessorGlobal::IsGlobalState;
%ignore IStateProcessorUser::IsGlobalState;
%ignore StateProcessorRegister::Item;
%ignore StateProcessorRegister::GetProcessorNames;
%ignore StateProcessorRegister::GetItems;
%ignore StateProcessorRegister::FindProcessor;
%ignore StateProcessorRegister::GetScratchWorldState;
%ignore StateProcessorRegister::TryProcessState;
%ignore StateProcessorRegister::NamesOf;
%ignore StateProcessorRegister::HashOf;
%ignore StateProcessorRegister::m_processors;
%include "startup/IStateProcessor.h"
%include "startup/StateProcessorRegister.h"
#endif

// The session datagram: its header record, the description of a server, and the
// start of a datagram in a byte buffer the host owns (the handle views that buffer
// and must not outlive it).
%{
#include "network/PacketBody.h"
#include "network/ServerInfo.h"
%}
%template(CharVector) std::vector<char>;
%include "network/UDPPacketHeader.h"
%include "network/ServerInfo.h"
TQ::FileHandle ConstructPacketBody(std::vector<char>& buffer, UDPPacketHeader header);

// A brick on the GPU as the octree driver and a volume renderer hand it out: its
// size in voxels (4 x 4 x 4 while it holds no data) and its texture's GL name. The
// host's object is a copy of its own, sharing the texture, and gives up its share
// when the host releases it; only the engine makes grids.
%{
#include "foundation/voxels/octree/VoxelGrid.h"
%}
%nodefaultctor VoxelGrid;
class VoxelGrid
{
public:
    ~VoxelGrid();
    bool IsLoaded() const;
    glm::ivec3 GetSize() const;
    uint32_t GetTextureID() const;
};

// The octree driver: a host makes its own on a project, samples voxels, streams
// and trims or clears the brick cache, draws and edits cut planes. The project's
// placement and the application around the driver cross as the engine's own
// narrow interfaces, opaque to the host (null: none); the renderer is the host's
// own volume renderer (null: none), which the binding sizes for the project's
// masks. The still-wanted predicates, the draw list and the tree internals stay
// inside.
%{
#include "foundation/voxels/octree/OctreeDriver.h"

#include <set>
#include <stdexcept>
%}
%include <std_set.i>
%template(UInt64Set) std::set<uint64_t>;
%template(UInt16Vector) std::vector<uint16_t>;
#ifdef SWIGPYTHON
%include <std_unordered_set.i>
%template(IntUnorderedSet) std::unordered_set<int>;
#endif
#ifdef SWIGCSHARP
// The host has always been told of these missing arguments in these words.
%typemap(in, canthrow=1) const glm::vec3& fakeHeadPosition, const glm::vec3& roiMin, const glm::vec3& roiMax,
                         const std::set<uint64_t>& keepIds, const std::vector<int>& maskIds,
                         const glm::mat4& view, const glm::mat4& projection,
                         const glm::vec3& centre, const glm::mat4& rotation, const glm::vec2& fractions
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "$1_type type is null", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGCSHARP
// The managed host has no set type: it passes the mask ids as an IntVector.
%typemap(ctype) const std::unordered_set<int>& maskIds "void *"
%typemap(imtype) const std::unordered_set<int>& maskIds "global::System.Runtime.InteropServices.HandleRef"
%typemap(cstype) const std::unordered_set<int>& maskIds "IntVector"
%typemap(csin) const std::unordered_set<int>& maskIds "IntVector.getCPtr($csinput)"
%typemap(in, canthrow=1) const std::unordered_set<int>& maskIds (std::unordered_set<int> ids)
%{
    if (!$input)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "std::unordered_set< int > const & type is null", 0);
        return $null;
    }
    ids.insert(static_cast<const std::vector<int>*>($input)->begin(),
               static_cast<const std::vector<int>*>($input)->end());
    $1 = &ids;
%}
#endif
class OctreeDriver
{
public:
    OctreeDriver();
    ~OctreeDriver();
    bool Init(ProjectIO::Project project, IVolumePlacement* transformation, RenderSchemes* renderSchemes,
              DenseVoxelRenderer* renderer, IOctreeHost* core, bool attached);
    // By value, so that a missing position is refused in the words of a value.
    int GetValueAtPosition(int frame, int channel, glm::vec3 position);

    // Level of detail and streaming.
    void Update();
    void SetFrame(int frame);
    void SetResolutionMode(int mode);
    int GetResolutionMode() const;
    bool GetIsLevelFixed() const;
    int GetFixedLevel() const;
    void UpdateFixedLevel(int level, bool clampToMax);
    int GetMaxFixedLevel() const;
    void UpdateMaxFixedLevelByRoi(const glm::vec3& roiMin, const glm::vec3& roiMax);
    void SetForceHighRes(bool on);
    void SetRoi(glm::vec3 min, glm::vec3 max);
    void SetFakeHeadPosition(const glm::vec3& fakeHeadPosition);
    void SetUseFakeHeadPosition(bool use);
    void SetUseHeadClipping(bool use);
    int GetCountOfMissingBlock() const;
    bool CanKeyFramingProceed() const;

    // Brick cache.
    void ClearCache();
    void ReduceCacheByIDs(const std::set<uint64_t>& keepIds);
    int GetMaxCachedBlockCount() const;

    // Drawing.
    void OnDrawFinish();
    bool GetUseHeadClipping() const;

    // Slices into an off-screen picture, and the orthogonal patches shown in the room.
    FBO* RenderSlice(const glm::mat4& view, const glm::mat4& projection, bool applyBrightness);
    void RenderOrthogonalPatches();
    void EnableOrthogonalPatches(bool on);
    void SetOrthogonalPatches(const glm::vec3& centre, const glm::mat4& rotation, float size);
    bool GetIsOrthogonalPatchesEnabled() const;

    // Cut planes.
    int GetCutPlaneCount() const;
    int GetCutplaneIndex() const;
    void SelectCutplaneIndex(int index);
    void NextCutplane();
    void PreviousCutplane();
    void SetCutPlaneObject(const glm::vec4& plane, bool notify = true);
    void RemoveCutplane(int index);
    void ResetCutplane(bool notify = true);

    // The mask octree file beside the project's block file.
    void InitMaskOctreeFile();
    void AppendMaskBlock(int id);
    bool AppendMaskOctreeIndex(bool atIndexOffset);
    uint64_t GetOctreeBlockOffsetByID(int id);
    boost::filesystem::path GetMaskOctreePath() const;
    void SetIsSavingMaskBlock(bool saving);
    bool GetIsSavingMaskBlock();

    // The mask pyramid on the GPU.
    VoxelGrid GetMaskBlockFromFile(int id);
    void UpSampleMaskBlocks(const std::vector<int>& maskIds);
    void DownSampleMaskBlocks(const std::unordered_set<int>& maskIds);
    void SaveUpdatedMaskBlocks(bool brushMode);
    int GetNextMaskBlockToSave();
    void ResetMaskRasterUpdated(bool value);
    uint16_t GetNextUnusedMaskID(int after);
    uint16_t GetMaskIDCount();
    std::vector<uint16_t> GetMaskedTags() const;
    float GetMaskedVolumeByID(uint16_t id) const;
    void ResetMaskedVolume();
    void SetMaskID(uint16_t id);
    VoxelGrid GetMaskOctreeVoxelGrid(int id);
    void ToggleMaskPreviewMode(bool on);
    bool GetIsMaskPreviewEnabled() const;
    void ClearMaskNodes(bool keepRoot = false);

    // Mask painting.
    void PushCutPlanesToRenderer();

    // Analysis passes on the GPU.
    void SetCreateHistogram(bool request, int type = 0, bool updateMaskStatistics = false);
    void ResetHistogram();
    std::vector<glm::vec4> GetHistogram() const;
    bool GetIsHistogramReady() const;
    void SetIsHistogramReady(bool ready);
    glm::vec4 GetAverageIntensities() const;
    float GetPorosity() const;
    void SetAutoWindowSaturatedPercentage(const glm::vec2& fractions);
    std::vector<uint16_t> GetIntensityList() const;
    bool GetIsIntensityListReady() const;
    void SetIsIntensityListReady(bool ready);
    void SetCalculateColoc(bool request);
    bool GetCalculateColoc() const;
    bool GetIsColocReady() const;
    void SetIsColocReady(bool ready);
    glm::vec2 GetColocCoeff() const;
    void SetCountVolume(bool request);
    void SetGetIntenVsDis(bool request);
    bool GetGetIntenVsDis() const;
    void SetCullMask(bool request);
    glm::mat4 GetColorMatrix() const;
};
%extend OctreeDriver
{
    // A node's grid; an id outside the tree is the host's error, not a read past the table.
    VoxelGrid* GetNodeByID(int id)
    {
        if (id < 0 || id >= $self->GetNodeCount())
            throw std::out_of_range("OctreeDriver::GetNodeByID: no node " + std::to_string(id));
        return &$self->GetNodeByID(id);
    }
    // The host's GL context is current; the multisampled flag arrives as an int,
    // non-zero meaning true.
    void Draw(unsigned int depthTexture, int multisampled, const TQ::Camera* camera)
    {
        $self->Draw(depthTexture, multisampled != 0, camera);
    }
    // All ten entries, the unused ones zero.
    std::vector<glm::vec4> GetCutPlaneList()
    {
        const auto planes = $self->GetCutPlaneList();
        return std::vector<glm::vec4>(planes.begin(), planes.end());
    }
}

// The mask side of a project's volume renderer: the brush and probe of the
// region tools, the mask ids, the region and overlap boxes, the overlap mask, the
// display switches and the dilation request. The renderer's GPU resources need
// the host's GL context (Init); the shared session's strokes stay inside.
%{
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
%}
#ifdef SWIGCSHARP
// The host has always been told of these missing arguments in these words.
%typemap(in, canthrow=1) const glm::vec3& brushPosition, const glm::mat4& cubeRotation, const glm::vec3& voxelSize,
                         const glm::vec2& dilationThresholds
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "$1_type type is null", 0);
        return $null;
    }
%}
#endif
class DenseVoxelRenderer
{
public:
    DenseVoxelRenderer();
    ~DenseVoxelRenderer();
    void Init(int columns, int rows);
    void SetTime(float seconds);
    void SetPaintBrush(const glm::vec3& brushPosition, float radius, bool erase, int brushType);
    void SetCubeRotation(const glm::mat4& cubeRotation);
    void SetProbe(const glm::vec3& brushPosition, float radius, int type);
    void SetBrush(const glm::vec3& brushPosition, float radius, int type);
    void SetClearMaskID(uint16_t id);
    void SetMaskID(uint16_t id);
    void SetSelectedMaskID(uint16_t id);
    void SetHoveredMaskID(uint16_t id);
    uint16_t GetProbedMaskID() const;
    uint16_t GetPickedMaskID() const;
    void ResetIdPair();
    void SetFlatStroke(bool flat);
    bool GetFlatStroke() const;
    void SetVoxelSize(const glm::vec3& voxelSize);
    void SetRoiTransform(const glm::vec3& roiMin, const glm::vec3& roiMax, bool identity);
    void SetRoiBox(const glm::vec3& roiMin, const glm::vec3& roiMax, bool identity);
    void SetOverlapMaskBox(const glm::vec3& roiMin, const glm::vec3& roiMax, bool identity);
    void SetMaskPreviewMode(bool on);
    bool IsMaskPreviewMode() const;
    void SetMaskModified(bool modified);
    bool GetMaskModified() const;
    bool IsWholeVolume() const;
    void SetWholeVolume(bool on);
    bool IsEditDone() const;
    void SetEditDone(bool on);
    void SetShowMaskedVoxels(bool show);
    void SetShowUnmaskedVoxels(bool show);
    void SetShowMaskLayer(bool show);
    bool GetShowMaskedVoxels() const;
    bool GetShowUnmaskedVoxels() const;
    bool GetShowMaskLayer() const;
    void ResetOverlapMask(bool keepRaster);
    VoxelGrid GetOverlapMaskGrid() const;
    glm::ivec3 GetOverlapMaskSize() const;
    void RequestMaskDilation(int channel, const glm::vec2& dilationThresholds);
    void ClearMaskDilationRequest();
    void SetAllowMaskDilation(bool allow);
    int GetDilationRequest() const;
    int GetMaskDilationState() const;
    void StartMaskDilation(int channel, const glm::vec2& dilationThresholds);
    void StopMaskDilation();
    void ClearMaskStrokes();
    bool HasMaskStrokes() const;
    void PopAllMaskStrokes();
};
%extend DenseVoxelRenderer
{
    // (second id, first id) of the last merge or pick.
    std::vector<int> GetIdPair() const
    {
        const auto pair = $self->GetIdPair();
        return {pair.first, pair.second};
    }
    // The overlap mask's 16-bit ids, sharing the renderer's bytes (empty before
    // the first clear): what a fill or the counting points wrote there.
    Raster GetOverlapMaskRaster() const
    {
        const std::shared_ptr<Raster> raster = $self->GetOverlapMaskRaster();
        return raster ? *raster : Raster();
    }
}

// Files by location kind, SHA-256 digests and project sealing, for both hosts.
%{
#include "misc/SHA256.h"
#include "projectfileio/ProjectSigning.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <climits>
%}
// The archives stay inside.
namespace TQ
{
class ZipReader;
typedef std::shared_ptr<ZipReader> ZipReaderPtr;
} // namespace TQ
%include <typemaps.i>
// A file's three times come back as outputs, in seconds since 1970.
%apply int64_t& OUTPUT { std::time_t& t1, std::time_t& t2, std::time_t& t3 };
%apply const char* name { const char* bytes };
// A C string path is a string path to both hosts.
%ignore TQ::FileSystem::OpenFile(const char*, IFile::MODE, Location::Type);
%ignore TQ::FileSystem::OpenFile(const char*, IFile::MODE);
%ignore TQ::FileSystem::OpenFile(const char*);
%ignore TQ::FileSystem::OpenFileByName;
// Why a file of one's own could not be opened comes back with the handle.
ZV_TEXT_OUT(why)
%include "tqframework/tqfilesystem/FileSystem.h"
ZV_CLEAR_TEXT_OUT(why)

// Capture: Core's capture manager, the receiver interface that the host may derive
// from (its calls come on the frame thread; what a host's receiver throws reaches
// the manager, which logs it and lets the receiver go), the one-frame receiver whose callback
// tells the host that the frame has arrived (it then reads the manager's last
// raster), the studio camera's receiver, and the picture encoders and writers.
%{
#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "capture/DroneCaptureReceiver.h"
#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageEncoding.h"
#include "capture/ImageFiles.h"
%}
%shared_ptr(FrameCallbackReceiver)
%shared_ptr(DroneCaptureReceiver)
%feature("director") CaptureReciever;
#ifdef SWIGPYTHON
// What a Python receiver raises is printed with its traceback and cleared, and goes
// on as a C++ exception that the capture manager catches.
%define ZV_RECEIVER_RAISES(method)
%feature("director:except") CaptureReciever::method {
    if ($error != NULL)
    {
        PyErr_Print();
        throw std::runtime_error("the host's capture receiver raised an exception");
    }
}
%enddef
ZV_RECEIVER_RAISES(Update)
ZV_RECEIVER_RAISES(PushFrame)
ZV_RECEIVER_RAISES(PushAudioBuffer)
ZV_RECEIVER_RAISES(IsFrameNeeded)
ZV_RECEIVER_RAISES(IsDone)
ZV_RECEIVER_RAISES(IsOffscreen)
ZV_RECEIVER_RAISES(GetSize)
ZV_RECEIVER_RAISES(IsAlphaNeeded)
ZV_RECEIVER_RAISES(GetNextFrameTime)
ZV_RECEIVER_RAISES(SetEndTime)
ZV_RECEIVER_RAISES(GetFOV)
ZV_RECEIVER_RAISES(PreRender)
ZV_RECEIVER_RAISES(PostRender)
%ignore CaptureReciever::ReportHostFailure;
#endif
#ifdef SWIGCSHARP
// A managed exception must not unwind through the engine's frames: what a managed
// receiver throws when the engine calls it is caught in its proxy, reported to the
// engine's side of the receiver (the capture manager then logs it and lets the
// receiver go) and the engine gets the answer of a receiver with nothing more to do.
%typemap(cscode) CaptureReciever %{
  private void GuardedCall(global::System.Action call) {
    try {
      call();
    } catch (global::System.Exception failure) {
      ReportFailure(failure);
    }
  }

  private T GuardedAnswer<T>(global::System.Func<T> call, T failed) {
    try {
      return call();
    } catch (global::System.Exception failure) {
      ReportFailure(failure);
      return failed;
    }
  }

  private void ReportFailure(global::System.Exception failure) {
    try {
      ReportHostFailure(failure.GetType().FullName + ": " + failure.Message);
    } catch (global::System.Exception) {
      // Nothing may leave the proxy, not even a failed report.
    }
  }

  private static readonly ivec2 s_noSize = new ivec2(0, 0);
%}
%define ZV_RECEIVER_GUARDED(method)
%typemap(csdirectorout) void CaptureReciever::method "GuardedCall(() => { $cscall; })"
%enddef
%define ZV_RECEIVER_ANSWERS(type, method, failed)
%typemap(csdirectorout) type CaptureReciever::method "GuardedAnswer(() => $cscall, failed)"
%enddef
ZV_RECEIVER_GUARDED(Update)
ZV_RECEIVER_GUARDED(PushFrame)
ZV_RECEIVER_GUARDED(PushAudioBuffer)
ZV_RECEIVER_GUARDED(SetEndTime)
ZV_RECEIVER_GUARDED(PreRender)
ZV_RECEIVER_GUARDED(PostRender)
ZV_RECEIVER_ANSWERS(bool, IsFrameNeeded, false)
ZV_RECEIVER_ANSWERS(bool, IsDone, true)
ZV_RECEIVER_ANSWERS(bool, IsOffscreen, false)
ZV_RECEIVER_ANSWERS(bool, IsAlphaNeeded, false)
ZV_RECEIVER_ANSWERS(float, GetNextFrameTime, 0.0f)
ZV_RECEIVER_ANSWERS(float, GetFOV, 60.0f)
%typemap(csdirectorout) glm::ivec2 CaptureReciever::GetSize
  "GuardedAnswer(() => ivec2.getCPtr($cscall).Handle, ivec2.getCPtr(s_noSize).Handle)"
#endif
%ignore CaptureReciever::TakeHostFailure;
%ignore CaptureManager::CaptureManager;
%ignore CaptureManager::GetHost;
%ignore CaptureManager::DoOffScreenRender;
%ignore CaptureManager::OnScreenRenderDone;
%ignore CaptureManager::HasCaptureReceiver;
%ignore CaptureManager::IsCameraCapture;
%include "capture/CaptureManager.h"
%include "capture/CaptureReciever.h"
%ignore FrameCallbackReceiver::FrameCallbackReceiver(glm::ivec2, bool, std::function<void(Raster)>);
%extend FrameCallbackReceiver {
    // The callback's void call tells the host that the frame has arrived.
    FrameCallbackReceiver(glm::ivec2 size, bool alpha, IHostCallback* callback)
    {
        const std::function<void()> arrived = HostVoidCallback(callback);
        return new FrameCallbackReceiver(size, alpha, [arrived](Raster) {
            if (arrived)
                arrived();
        });
    }
}
%include "capture/FrameCallbackReceiver.h"
%include "capture/DroneCaptureReceiver.h"
%ignore TiffChannelMask;
%include "capture/ImageEncoding.h"
%include "capture/ImageFiles.h"

// Digests: the incremental hasher takes byte arrays and gives the 32 digest bytes.
#ifdef SWIGCSHARP
%include <arrays_csharp.i>
%apply unsigned char INPUT[] { const unsigned char* message };
%apply unsigned char OUTPUT[] { unsigned char* digest };
#endif
#ifdef SWIGPYTHON
// Any bytes-like object goes in; the digest comes back as bytes.
%typemap(in) (const unsigned char* message, unsigned int length) (Py_buffer view = {})
{
    if (PyObject_GetBuffer($input, &view, PyBUF_SIMPLE) != 0)
        SWIG_fail;
    if (view.len > static_cast<Py_ssize_t>(UINT_MAX))
    {
        PyBuffer_Release(&view);
        SWIG_exception_fail(SWIG_OverflowError, "more bytes than one update takes");
    }
    $1 = static_cast<$1_ltype>(view.buf);
    $2 = static_cast<unsigned int>(view.len);
}
%typemap(freearg) (const unsigned char* message, unsigned int length)
{
    if (view$argnum.obj)
        PyBuffer_Release(&view$argnum);
}
%typemap(in, numinputs=0) unsigned char* digest (unsigned char bytes[SHA256::DIGEST_SIZE])
{
    $1 = bytes;
}
%typemap(argout) unsigned char* digest
{
    Py_DECREF($result);
    $result = PyBytes_FromStringAndSize(reinterpret_cast<const char*>($1), SHA256::DIGEST_SIZE);
}
#endif
%include "misc/SHA256.h"

// Sealing a project and the state of the user's key file.
ZV_WAITING_BEGIN
%include "projectfileio/ProjectSigning.h"
ZV_WAITING_END

// The brick table of a conversion: leaf positions in bricks to node paths. The
// sibling that fills a node table follows, so the two cross as overloads.
%{
#include "foundation/voxels/conversion/BrickTable.h"
#include "projectfileio/FillTable.h"
%}
%ignore comparator;
%include "foundation/voxels/conversion/BrickTable.h"
%template(BrickTable) std::map<glm::ivec3, int, comparator>;
// The node table that FillTable fills: node number to (cell x, y, z, depth). The
// managed host makes a NodeTable and has it filled; from Python the table is any
// mapping of node numbers to ivec4 (a NodeTable, a dict) and the filled table comes
// back: the NodeTable given, filled in place, or a new one holding a dict's entries
// and the new ones.
%template(NodeTable) std::map<int, glm::ivec4>;
#ifdef SWIGPYTHON
%typemap(in) std::map<int, glm::ivec4>& table (int held = 0, std::map<int, glm::ivec4>* given = nullptr)
{
    held = swig::asptr($input, &given);
    if (!SWIG_IsOK(held) || !given)
        SWIG_exception_fail(SWIG_TypeError, "in method '$symname', argument $argnum: a mapping of int to ivec4");
    $1 = given;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_MAP) std::map<int, glm::ivec4>& table
{
    $1 = SWIG_CheckState(swig::asptr($input, static_cast<std::map<int, glm::ivec4>**>(nullptr)));
}
%typemap(argout) std::map<int, glm::ivec4>& table
{
    PyObject* filled = $input;
    if (SWIG_IsNewObj(held$argnum))
        filled = swig::from(*$1);
    else
        Py_INCREF(filled);
    $result = SWIG_Python_AppendOutput($result, filled);
}
%typemap(freearg) std::map<int, glm::ivec4>& table
{
    if (SWIG_IsNewObj(held$argnum))
        delete given$argnum;
}
#endif
void FillTable(int childCount, std::map<int, glm::ivec4>& table, int index, int depth, glm::ivec3 position, int limit);

// A live project fed by the host, frame by frame. The builder drops the bricks of
// the driver it is given after a frame has been pasted.
%{
#include "foundation/voxels/conversion/LiveProjectBuilder.h"

#include <atomic>
#include <chrono>
#include <thread>
%}
%rename(LiveProjectBuilder_DataFrame) LiveProjectBuilder::DataFrame;
%ignore LiveProjectBuilder::LiveProjectBuilder(ProjectIO::Project, IOctreeCache*);
%ignore LiveProjectBuilder::LiveProjectBuilder(const LiveProjectBuilder&);
%ignore LiveProjectBuilder::operator=;
%ignore LiveProjectBuilder::SetFileReadiness;
%ignore LiveProjectBuilder::IsBusy;
%ignore LiveProjectBuilder::State;
%extend LiveProjectBuilder
{
    LiveProjectBuilder(ProjectIO::Project project, OctreeDriver* octreeDriver)
    {
        return new LiveProjectBuilder(project, octreeDriver);
    }
}
#ifdef SWIGCSHARP
// The flag the builder sets once it has copied a frame's voxels.
%typemap(check, canthrow=1) bool* copied
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "bool * is null", 0);
        return $null;
    }
%}
#endif
#ifdef SWIGPYTHON
// A script hands the voxels as a bytes-like object; the frame keeps it while the
// frame lives, and AddDataFrame returns once the builder has copied them.
%rename(_data) LiveProjectBuilder::DataFrame::data;
%typemap(in) uint8_t* data (Py_buffer view = {})
{
    if (PyObject_GetBuffer($input, &view, PyBUF_SIMPLE) != 0)
        SWIG_fail;
    $1 = static_cast<uint8_t*>(view.buf);
    PyBuffer_Release(&view);
}
%extend LiveProjectBuilder::DataFrame
{
%pythoncode %{
    def _set_voxels(self, voxels):
        self._data = voxels
        self.dataByteSize = memoryview(voxels).nbytes
        self._voxels = voxels

    data = property(lambda self: getattr(self, "_voxels", None), _set_voxels)
%}
}
%typemap(in, numinputs=0) bool* copied (bool flag = false)
{
    $1 = &flag;
}
%typemap(argout) bool* copied
{
    Py_BEGIN_ALLOW_THREADS
    while (!std::atomic_ref<bool>(*$1).load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Py_END_ALLOW_THREADS
}
#endif
%include "foundation/voxels/conversion/LiveProjectBuilder.h"

// The HTTP layer: the service, its connection settings and connections, and the
// request and response they carry. Callbacks, the libcurl handle and the body's
// storage stay inside.
%shared_ptr(WebUtils::UrlResponse)
%shared_ptr(WebUtils::UrlConnection)
%shared_ptr(WebUtils::Service::CustomPayload)
%ignore WebUtils::UrlRequest::SetOnFinished;
%ignore WebUtils::UrlRequest::SetOnProgress;
%ignore WebUtils::UrlRequest::SetOnSize;
%ignore WebUtils::UrlRequest::SetOnWithdrawn;
%ignore WebUtils::UrlRequest::CallOnFinished;
%ignore WebUtils::UrlRequest::CallOnProgress;
%ignore WebUtils::UrlRequest::CallOnSize;
%ignore WebUtils::UrlRequest::CallOnWithdrawn;
%ignore WebUtils::UrlRequest::ApplyToCurl;
%ignore WebUtils::UrlRequest::operator==;
%ignore WebUtils::UrlResponse::GetData;
%ignore WebUtils::UrlResponse::GetDataAsString;
%ignore WebUtils::UrlResponse::GetHeaders;
%ignore WebUtils::UrlResponse::GetJson;
%ignore WebUtils::UrlResponse::GetBody;
%ignore WebUtils::UrlConnection::WriteCallback;
%ignore WebUtils::UrlConnection::HeaderCallback;
%ignore WebUtils::UrlConnection::ProgressCallback;
%ignore WebUtils::UrlConnection::ErrorTypeForCurlResult;
%ignore WebUtils::Service::AddRequest(UrlRequest, UrlRequest::ProgressCallback, UrlRequest::SizeCallback);
%ignore WebUtils::Service::AddRequest(UrlRequest, UrlRequest::FinishedCallback);
%ignore WebUtils::Service::Shutdown;
%ignore WebUtils::Service::kApplicationWorkers;
%nodefaultdtor WebUtils::Service;
%include "online/UrlRequest.h"
%include "online/UrlResponse.h"
%include "online/ConnectionSettings.h"
ZV_WAITING_BEGIN
%include "online/UrlConnection.h"
ZV_WAITING_END
ZV_WAITING_BEGIN
%include "online/Service.h"
ZV_WAITING_END

// The room service's client: cloud servers, access codes and private rooms. The host
// reaches the application's own through Core::GetServerSecretaryRelay; the account
// key, the list bound, the token file's name and the random source stay inside.
%{
#include "multiplayer/ServerSecretaryRelay.h"
%}
%ignore ServerSecretaryRelay::kMaxListLength;
%ignore ServerSecretaryRelay::kTokenFile;
%ignore ServerSecretaryRelay::kAccountKeySetting;
%ignore ServerSecretaryRelay::kServerUDPPortMember;
%ignore ServerSecretaryRelay::SetAccountKey;
%ignore ServerSecretaryRelay::GetAccountKey;
%ignore ServerSecretaryRelay::SetRandomSource;
%ignore ServerSecretaryRelay::GenerateAccessCode;
// The engine's own lookup that tells an unreachable service from a missing room; the
// host keeps its one-argument FindPrivateRoom under its name.
%ignore ServerSecretaryRelay::FindPrivateRoom(const std::string&, bool&);
%include "multiplayer/PrivateRoomInfo.h"
%template(RoomInfoList) std::vector<PrivateRoomInfo>;
ZV_WAITING_BEGIN
%include "multiplayer/ServerSecretaryRelay.h"
ZV_WAITING_END

// The multiplayer client as the host drives it (Core::GetMultiplayerClient): the
// session operations and the senders of plain values. The engine's own seams (the
// transports, the clock, the voice key, the outgoing lists, the record writer) and
// the senders whose values are engine records stay inside.
%{
#include "multiplayer/MultiplayerClient.h"
%}
%ignore MultiplayerClient::TransportFactory;
%ignore MultiplayerClient::Clock;
%ignore MultiplayerClient::PayloadWriter;
%ignore MultiplayerClient::kVoiceKeySetting;
%ignore MultiplayerClient::kJoinRetrySeconds;
%ignore MultiplayerClient::IsJoined;
%ignore MultiplayerClient::kDiscoveryReplySeconds;
%ignore MultiplayerClient::JoinFailure;
%warnfilter(314) MultiplayerClient::JoinFailure::None;
%ignore MultiplayerClient::GetJoinFailure;
%ignore MultiplayerClient::TakeJoinFailure;
%ignore MultiplayerClient::DescribeJoinFailure;
%ignore MultiplayerClient::SetTransportFactory;
%ignore MultiplayerClient::SetEndpoints;
%ignore MultiplayerClient::SetClock;
%ignore MultiplayerClient::SetVoiceKey;
%ignore MultiplayerClient::GetOutgoingQueue;
%ignore MultiplayerClient::GetAwaitingAck;
%ignore MultiplayerClient::GetRecordedProjects;
%ignore MultiplayerClient::GetAreMenusDirty;
%ignore MultiplayerClient::SetAreMenusDirty;
%ignore MultiplayerClient::GetWorldState;
%ignore MultiplayerClient::SendRecord;
%ignore MultiplayerClient::PushUpdatePacket;
%ignore MultiplayerClient::WritePendingPacketFragments;
%ignore MultiplayerClient::NewTCPPacketHeader;
%ignore MultiplayerClient::UpdateAngleMeasurements;
%ignore MultiplayerClient::UpdateArrowDecorations;
%ignore MultiplayerClient::UpdateBoxDecorations;
%ignore MultiplayerClient::UpdateAttachedRasterPalette;
%ignore MultiplayerClient::UpdateRasterPalette;
%ignore MultiplayerClient::UpdateConfetti;
%ignore MultiplayerClient::UpdateCountingPointColorMap;
%ignore MultiplayerClient::UpdateCountingPoints;
%ignore MultiplayerClient::UpdateCutplanes;
%ignore MultiplayerClient::UpdateDrawingPoints;
%ignore MultiplayerClient::UpdateLabels;
%ignore MultiplayerClient::UpdateLengthMeasurements;
%ignore MultiplayerClient::UpdateMultiTrackingSeries;
%ignore MultiplayerClient::UpdateROI;
%ignore MultiplayerClient::UpdateRoiMask;
%ignore MultiplayerClient::UpdateSupplementalImage;
%ignore MultiplayerClient::UpdateSurfaceTagOpacities;
%ignore MultiplayerClient::UpdateTransferFunctionColors;
%ignore MultiplayerClient::UpdateTransferFunctionOpacity;
%ignore MultiplayerClient::UpdateWhiteboardStrokes;
%ignore MultiplayerClient::UpdateAudioBuffer;
%ignore MultiplayerClient::Record;
%ignore MultiplayerClient::UpdateHardwareType(int);
%ignore MultiplayerClient::UpdateNarrationState(int);
%include "multiplayer/MultiplayerClient.h"

// The local session server as the host starts and stops it (Core::GetLocalServer),
// with the list of its clients. Its transports, clock, tick and records stay inside.
%{
#include "multiplayer/MultiplayerServer.h"
%}
%feature("flatnested") MultiplayerServer::ClientInfo;
%ignore MultiplayerServer::ClientRecord;
%ignore MultiplayerServer::PendingAck;
%ignore MultiplayerServer::Snapshot;
%ignore MultiplayerServer::Transmission;
%ignore MultiplayerServer::Delivery;
%ignore MultiplayerServer::Clock;
%ignore MultiplayerServer::TransportFactory;
%ignore MultiplayerServer::SetTransportFactory;
%ignore MultiplayerServer::SetEndpoints;
%ignore MultiplayerServer::SetClock;
%ignore MultiplayerServer::SetTickInterval;
%ignore MultiplayerServer::kBlockingProcess;
%ignore MultiplayerServer::kDefaultTickMilliseconds;
%ignore MultiplayerServer::kInactiveSeconds;
%ignore MultiplayerServer::kDropSeconds;
%ignore MultiplayerServer::kStatusSeconds;
%ignore MultiplayerServer::kHistoryLength;
%ignore MultiplayerServer::kMaxDeltaDistance;
%ignore MultiplayerServer::kMaxBlockGrowthForDelta;
%ignore MultiplayerServer::kMaxChallengesPerTick;
%ignore MultiplayerServer::kMaxDiscoveryRepliesPerSecond;
%ignore MultiplayerServer::kMaxFragmentBytes;
%ignore MultiplayerServer::kFragmentSeconds;
%ignore MultiplayerServer::kMaxTCPConnectionsPerSlot;
%ignore MultiplayerServer::kMaxTCPPendingBytes;
%ignore MultiplayerServer::kTCPStallSeconds;
%ignore MultiplayerServer::kVoiceRelayTicks;
%ignore MultiplayerServer::Holdings;
%ignore MultiplayerServer::kDefaultSlotsPerAddress;
%ignore MultiplayerServer::SetSlotsPerAddress;
%ignore MultiplayerServer::GetUnavailablePorts;
%ignore MultiplayerServer::DescribePorts;
%include "multiplayer/MultiplayerServer.h"
%template(ClientInfoList) std::vector<MultiplayerServer::ClientInfo>;

// The PACS client: the server list and the study search with their records and
// lists; the names of its settings stay inside.
%{
#include "pacs/DICOMQuery.h"
%}
%ignore DICOMQuery::kServerListSetting;
%ignore DICOMQuery::kAETitleSetting;
%ignore DICOMQuery::kDimseTimeoutSetting;
%ignore DICOMQuery::kRetrieveFromAnyAddressSetting;
%ignore DICOMQuery::kRetrieveFolder;
%ignore DICOMQuery::kRetrievePort;
%include "pacs/DicomServerInfo.h"
%include "pacs/DicomEntry.h"
%template(DicomServerList) std::vector<DicomServerInfo>;
%template(DicomEntryList) std::vector<DicomEntry>;
#ifdef SWIGCSHARP
// A missing filter reaches the host in the words it expects.
%typemap(in, canthrow=1) const DicomEntry& filter
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "$1_type type is null", 0);
        return $null;
    }
%}
#endif
ZV_WAITING_BEGIN
%include "pacs/DICOMQuery.h"
ZV_WAITING_END

// The script and shader-setting libraries. The host reaches the application's own
// through Core::GetPythonScriptLibrary and its siblings; a script's text arrives as a
// C string.
%{
#include "datalibraries/PythonScriptLibrary.h"
#include "datalibraries/ShaderSettingLibrary.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
%}
%include "datalibraries/PythonScriptLibrary.h"
%include "datalibraries/TeleprompterScriptLibrary.h"
// The managed host learns of a missing project in the words its shader-setting
// calls have always used.
#ifdef SWIGCSHARP
%typemap(in, canthrow=1) ProjectIO::Project& project
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "ProjectIO::Project & type is null", 0);
        return $null;
    }
%}
#endif
%include "datalibraries/ShaderSettingLibrary.h"
#ifdef SWIGCSHARP
%clear ProjectIO::Project& project;
#endif

// The structure downloader: the host downloads or loads a structure on a thread of
// its own and polls or cancels it from another; a missing identifier or path is
// refused as every missing string is.
%{
#include "foundation/moleculardownloader/MolecularDownloader.h"
%}
%ignore MolecularDownloader::kArchiveAddressSetting;
%ignore MolecularDownloader::IsValidIdentifier;
ZV_WAITING_BEGIN
%include "foundation/moleculardownloader/MolecularDownloader.h"
ZV_WAITING_END

// The audio scene as the host reaches it (Core::GetAudioScene), and the device
// selector, which the host may also build on its own. The engine's seams (the scene's
// host and library, the voice key it unscrambles with, the capture record) stay inside.
%{
#include "audio/AudioDeviceSelector.h"
#include "audio/AudioScene.h"
%}
%ignore AudioDeviceSelector::AudioDeviceSelector(std::shared_ptr<AudioApi>);
%ignore AudioDeviceSelector::GetApi;
%ignore AudioDeviceSelector::SplitDeviceList;
%ignore AudioDeviceSelector::SetDefaultApiFactory;
%ignore AudioDeviceSelector::GetCurrentInputDevice;
%ignore AudioDeviceSelector::GetCurrentOutputContext;
%ignore AudioScene::AudioScene;
%ignore AudioScene::SetVoiceKey;
%ignore AudioScene::GetCaptureBuffer;
%ignore AudioScene::QueueTone(bool);
%ignore AudioScene::AudioBuffer;
%include "audio/AudioDeviceSelector.h"
%include "audio/AudioScene.h"
// The structure manager: the host builds its own with the Core or reaches a
// project's, loads it from a project's database and draws it with a project. Atoms
// cross as value records of their numbers; a missing atom is refused in the words
// every missing record is.
%{
#include "foundation/pdbmanager/PDBManager.h"
%}
struct Atom
{
    int64_t serial;
    int64_t residueSequence;
    float x;
    float y;
    float z;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    float radius;
};
%ignore PDBManager::PDBManager(IProjectHost*);
%ignore PDBManager::kSceneKey;
%ignore PDBManager::kInteractionSetting;
%ignore PDBManager::kChainColouringSetting;
%ignore PDBManager::kLargeStructureAtoms;
%ignore PDBManager::kAtomScale;
%ignore PDBManager::kBondScale;
%ignore PDBManager::kCullUnits;
%extend PDBManager
{
    PDBManager(Core* core)
    {
        return new PDBManager(core ? core->GetProjectHost() : nullptr);
    }
}
#ifdef SWIGCSHARP
%typemap(in, canthrow=1) const Atom& atom
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "Atom const & type is null", 0);
        return $null;
    }
%}
#endif
%include "foundation/pdbmanager/PDBManager.h"
#ifdef SWIGCSHARP
%clear const Atom& atom;
#endif
%extend BaseProject
{
    std::shared_ptr<PDBManager> GetPDBManager() const
    {
        return $self->GetPDBManager();
    }
}

// The microphone's MP3 recorder as the host reaches it (Core::GetAudioRecorder): it
// starts and stops recordings and lists the run's files. The audio scene feeds it;
// its clock and its input seam stay inside.
%{
#include "audio/AudioRecorder.h"
%}
%ignore IAudioRecorderInput::EncodeSamples;
%ignore AudioRecorder::AudioRecorder(TimeText);
%ignore AudioRecorder::EncodeSamples;
%include "audio/AudioRecorderInput.h"
%include "audio/AudioRecorder.h"
