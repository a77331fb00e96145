// The Python extension module _pyzovista over the public classes.
%module pyzovista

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

%include "Zovista.i"
