#include "platform/sharedlibrary/SharedLibrary.h"

#include <dlfcn.h>

std::shared_ptr<SharedLibrary> SharedLibrary::Load(const std::string& path, std::string& error)
{
    error.clear();
    if (path.empty())
    {
        error = "no library named";
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "the library could not be loaded";
        return nullptr;
    }
    return std::shared_ptr<SharedLibrary>(new SharedLibrary(handle, path));
}

SharedLibrary::~SharedLibrary()
{
    dlclose(m_handle);
}

void* SharedLibrary::Symbol(const char* name) const
{
    return dlsym(m_handle, name);
}
