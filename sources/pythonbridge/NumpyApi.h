#pragma once

// Python's and numpy's C interfaces for the bridge's own files. numpy's function
// table is one per process under the name below; PythonSession.cpp fills it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL ZovistaNumpyApi
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#ifndef ZV_NUMPY_IMPORT
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>
