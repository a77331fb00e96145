# Every third-party library the engine links, found once so that sources/, tests/,
# tools/ and bench/ see the same imported targets. Each comes from a Debian
# package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED COMPONENTS filesystem)
find_package(Boost REQUIRED COMPONENTS locale)
find_package(glm REQUIRED)
# Linear algebra of the point-pair registration's fit.
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
find_package(leveldb REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(pugixml REQUIRED)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
find_package(DCMTK CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(ZLIB REQUIRED)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(PNG REQUIRED)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(BLOSC REQUIRED IMPORTED_TARGET blosc)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(HDF5 REQUIRED IMPORTED_TARGET hdf5-serial)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The loopback HTTP servers of the tests.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The loopback object store of the tests checks request signatures with HMAC-SHA256.
find_package(OpenSSL REQUIRED)
# Video export: MP4 files with H.264 or HEVC pictures and AAC sound.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
# Voice capture and spatial playback.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# Speech recognition: the PocketSphinx decoder and its audio layer.
pkg_check_modules(SPHINXBASE REQUIRED IMPORTED_TARGET sphinxbase)
# Its pkg-config file names a header folder that the packages do not install, so
# the decoder's target is made here.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
find_path(ZV_POCKETSPHINX_INCLUDE_DIR pocketsphinx.h PATH_SUFFIXES pocketsphinx REQUIRED)
add_library(zv_pocketsphinx INTERFACE)
target_include_directories(zv_pocketsphinx INTERFACE ${ZV_POCKETSPHINX_INCLUDE_DIR})
target_link_libraries(zv_pocketsphinx INTERFACE ${POCKETSPHINX_LINK_LIBRARIES} PkgConfig::SPHINXBASE)
# The sound server that the speech library's audio layer records from.
pkg_check_modules(PULSESIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
find_package(nng CONFIG REQUIRED)
# Mesh files: binary glTF and STEP models.
find_package(TinyGLTF CONFIG REQUIRED)
# Picture headers, read before a picture is decoded (the glTF reader decodes with the same library).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(OpenCASCADE CONFIG REQUIRED)
find_package(SWIG 4.1 REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module Development.Embed)
# numpy's C interface, for the bridge between rasters and arrays.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy; print(numpy.get_include())"
                OUTPUT_VARIABLE ZV_NUMPY_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zv_numpy_found)
if(NOT zv_numpy_found EQUAL 0 OR NOT EXISTS ${ZV_NUMPY_INCLUDE_DIR}/numpy/arrayobject.h)
  message(FATAL_ERROR "numpy's C headers were not found (python3-numpy)")
endif()
# The managed host's side of the host-interface test.
find_program(ZV_MCS mcs REQUIRED)
find_program(ZV_MONO mono REQUIRED)
# ITK 5.2, for registration: image-series reading and image files. Its package
# loads every module it was built with; the variables that sets stay inside the
# function, and only the modules named here are linked.
function(zv_find_itk)
  find_package(ITK 5.2 REQUIRED NO_MODULE COMPONENTS ITKIOImageBase ITKIOMeta ITKIOTIFF ITKIOPNG ITKIOJPEG ITKIOBMP
    ITKIOGDCM ITKIONRRD ITKIONIFTI)
endfunction()
zv_find_itk()
