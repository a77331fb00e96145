#define ZV_NUMPY_IMPORT
#include "pythonbridge/NumpyApi.h"

#include "pythonbridge/PythonSession.h"

#include "tqframework/logging/Logging.h"

namespace
{
// Under the interpreter's lock.
bool ImportNumpyOnce()
{
    static bool s_imported = false;
    if (s_imported)
        return true;
    if (_import_array() < 0)
    {
        PyErr_Print();
        LogMessage(LogError, "numpy's C interface could not be imported; no arrays can be exchanged.");
        return false;
    }
    s_imported = true;
    return true;
}
} // namespace

PythonSession::PythonSession(bool withNumpy)
{
    if (!Py_IsInitialized())
    {
        Py_Initialize();
        m_startedHere = true;
    }
    m_state = PyGILState_Ensure();
    m_numpy = withNumpy && ImportNumpyOnce();
}

PythonSession::~PythonSession()
{
    PyGILState_Release(static_cast<PyGILState_STATE>(m_state));
    // The interpreter started here keeps running; its lock goes back for other threads.
    if (m_startedHere)
        PyEval_SaveThread();
}
