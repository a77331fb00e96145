#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
size_t CountEntries(const char* folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

using HashFunction = const std::string& (*)();
// The registry's instance and its const lookup, called the way the ABI passes the object.
using RegistryFunction = const void* (*)();
using FindFunction = const void* (*)(const void*, const std::string&);
} // namespace

TEST(LibraryLoad, LoadingStartsNoThreadOpensNoFileAndFillsTheRegistries)
{
    const size_t threads = CountEntries("/proc/self/task");
    const size_t files = CountEntries("/proc/self/fd");

    void* library = dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), files);

    auto hash = reinterpret_cast<HashFunction>(dlsym(library, "_ZN22StateProcessorRegister16GetProcessorHashB5cxx11Ev"));
    ASSERT_NE(hash, nullptr) << dlerror();
    EXPECT_EQ(hash(), "e506dcf9d2537a8db26368fb675026bd7e55141c83aad602b34c95d06affa774");

    auto registry = reinterpret_cast<RegistryFunction>(dlsym(library, "_ZN16GUIActorRegistry11GetInstanceEv"));
    auto find = reinterpret_cast<FindFunction>(
        dlsym(library, "_ZNK16GUIActorRegistry4FindERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
    ASSERT_NE(registry, nullptr) << dlerror();
    ASSERT_NE(find, nullptr) << dlerror();
    for (const char* name :
         {"SlidingButton", "HighlightGrowButton", "VRSelectorButtom", "NavBarButton", "TransparentBackgroundButton"})
        EXPECT_NE(find(registry(), name), nullptr) << name;
    EXPECT_EQ(find(registry(), "VRSelectorButton"), nullptr);
}
