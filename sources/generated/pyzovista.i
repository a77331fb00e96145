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

%include "Zovista.i"
