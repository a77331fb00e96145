// The flat C interface of the managed host: CSharp_ functions over the public
// classes, with the host's exception, argument and string callbacks.
%module(directors="1") libZovista

// Names and patterns arrive as C strings; a missing one is refused like a
// missing std::string, and the operation is not called.
%typemap(check, canthrow=1) const char* name
%{
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "null string", 0);
        return $null;
    }
%}

// The screen density that builds a Core is refused in the words used for every
// other vector that arrives null.
%typemap(in, canthrow=1) const glm::ivec2& dpi
%{
    $1 = ($1_ltype)$input;
    if (!$1)
    {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException,
                                               "Attempt to dereference null glm::ivec2", 0);
        return $null;
    }
%}

%include "Zovista.i"
