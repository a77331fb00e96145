#pragma once

#include <memory>
#include <string>

// A shared library loaded at run time: the vendor reading libraries that the engine
// uses when the user has them. Unloaded with the last holder.
class SharedLibrary
{
public:
    // The loaded library, or null with the loader's reason in error.
    static std::shared_ptr<SharedLibrary> Load(const std::string& path, std::string& error);

    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported symbol, or null when the library lacks it.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

    // The exported function of that name as a function pointer, or null.
    template <typename Function>
    Function Resolve(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    SharedLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}

    void* m_handle;
    std::string m_path;
};
