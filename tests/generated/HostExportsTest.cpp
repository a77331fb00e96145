#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The engine library as the managed host sees it: loaded at run time and driven
// through its flat exports and the three callback registrations.
namespace
{
using ExceptionCallback = void (*)(const char*);
using ArgumentCallback = void (*)(const char*, const char*);
using StringCallback = char* (*)(const char*);

struct HostErrors
{
    std::vector<std::string> exceptions;
    std::vector<std::string> arguments;
};
HostErrors s_errors;

void OnException(const char* message)
{
    s_errors.exceptions.push_back(message);
}

void OnArgument(const char* message, const char*)
{
    s_errors.arguments.push_back(message);
}

// The managed host turns each returned text into one of its own strings; here a
// copy that the test frees.
std::vector<char*> s_strings;
char* OnString(const char* text)
{
    s_strings.push_back(strdup(text));
    return s_strings.back();
}

class HostExports : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_library = dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        using RegisterExceptions = void (*)(ExceptionCallback, ExceptionCallback, ExceptionCallback, ExceptionCallback,
                                            ExceptionCallback, ExceptionCallback, ExceptionCallback, ExceptionCallback,
                                            ExceptionCallback, ExceptionCallback, ExceptionCallback);
        using RegisterArguments = void (*)(ArgumentCallback, ArgumentCallback, ArgumentCallback);
        using RegisterStrings = void (*)(StringCallback);
        Find<RegisterExceptions>("SWIGRegisterExceptionCallbacks_libZovista")(
            OnException, OnException, OnException, OnException, OnException, OnException, OnException, OnException,
            OnException, OnException, OnException);
        Find<RegisterArguments>("SWIGRegisterExceptionArgumentCallbacks_libZovista")(OnArgument, OnArgument,
                                                                                   OnArgument);
        Find<RegisterStrings>("SWIGRegisterStringCallback_libZovista")(OnString);
    }

    static void TearDownTestSuite()
    {
        for (char* text : s_strings)
            free(text);
        s_strings.clear();
    }

    void SetUp() override { s_errors = HostErrors(); }

    template <typename Function>
    static Function Find(const char* name)
    {
        void* symbol = dlsym(s_library, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function>(symbol);
    }

    static void* s_library;
};
void* HostExports::s_library = nullptr;
} // namespace

TEST_F(HostExports, ExportsCarryTheHostNames)
{
    const char* names[] = {
        "GetBuildNumber",
        "CSharp_new_ConversionDriver__SWIG_0", "CSharp_new_ConversionDriver__SWIG_1",
        "CSharp_new_ConversionDriver__SWIG_2", "CSharp_new_ConversionDriver__SWIG_3",
        "CSharp_delete_ConversionDriver", "CSharp_ConversionDriver_SetInput", "CSharp_ConversionDriver_SetOutput",
        "CSharp_ConversionDriver_SetRAMLimit", "CSharp_ConversionDriver_Start",
        "CSharp_ConversionDriver_StartAsynchronous", "CSharp_ConversionDriver_GetPercentage",
        "CSharp_ConversionDriver_GetElapsedTime", "CSharp_ConversionDriver_GetRemainingTime",
        "CSharp_ConversionDriver_GetMinimalNeededRAM", "CSharp_ConversionDriver_GetFreeRAM",
        "CSharp_ConversionDriver_GetRAMLimit", "CSharp_ConversionDriver_GetMaxBlockSize",
        "CSharp_new_Project__SWIG_0", "CSharp_new_Project__SWIG_1", "CSharp_delete_Project",
        "CSharp_Project_GetStatus", "CSharp_Project_FinilizeConversion", "CSharp_ProjectImplInterface_FinalizeConversion",
        "CSharp_ProjectMeta_GetCurrentExperiment", "CSharp_new_DBAccessor", "CSharp_DBAccessor_GetDirectories",
        "CSharp_CreateProject__SWIG_0", "CSharp_OpenProject",
        "CSharp_GetBlockOffset", "CSharp_GetCustomBlock__SWIG_0", "CSharp_GetCustomBlock__SWIG_1", "CSharp_GetMaxValue",
        "CSharp_new_Raster__SWIG_0", "CSharp_Raster_GetSize", "CSharp_Raster_ConvertTo8Bit",
        "CSharp_new_DataProvider__SWIG_0", "CSharp_DataProvider_ReadBlockAtResolution",
        "CSharp_OpenTIFF", "CSharp_OpenTIFFs", "CSharp_OpenJPEGs", "CSharp_OpenPNGs", "CSharp_OpenOlympus",
        "CSharp_OpenLIF", "CSharp_Open3i", "CSharp_OpenDICOMs", "CSharp_OpenEmptyReader__SWIG_0",
        "CSharp_Combine2", "CSharp_Combine3", "CSharp_Combine4", "CSharp_ExtractChannel", "CSharp_ConvertTo8Bit",
        "CSharp_ConvertTo16Bit", "CSharp_ConvertToFloat", "CSharp_Invert", "CSharp_ApplyTransform",
        "CSharp_ConfigManager_LoadConfig", "CSharp_ConfigManager_GetIntVariable", "CSharp_CrashDump_DumpLog",
        "CSharp_new_CrashDump",
        "CSharp_str2ip", "CSharp_WildCmp__SWIG_0", "CSharp_WildCmp__SWIG_1", "CSharp_WildDigit__SWIG_0",
        "CSharp_WildDigit__SWIG_1",
    };
    for (const char* name : names)
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    // Test seams and the built-in crash-log key stay inside.
    for (const char* name : {"CSharp_ConversionDriver_SetBrickVoxelCeiling", "CSharp_CrashDump_kDefaultLogKey_get"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
    EXPECT_EQ(Find<int (*)()>("GetBuildNumber")(), -1);
}

TEST_F(HostExports, MissingArgumentsReachTheArgumentCallbackAndCallNothing)
{
    auto openTiff = Find<void* (*)(const char*)>("CSharp_OpenTIFF");
    auto getInt = Find<int (*)(const char*)>("CSharp_ConfigManager_GetIntVariable");
    auto wildCmp = Find<unsigned (*)(const char*, const char*)>("CSharp_WildCmp__SWIG_0");
    auto customBlock = Find<void* (*)(void*, int, int, void*, void*, unsigned)>("CSharp_GetCustomBlock__SWIG_0");
    auto newProject = Find<void* (*)()>("CSharp_new_Project__SWIG_0");
    auto deleteProject = Find<void (*)(void*)>("CSharp_delete_Project");
    auto newVec3 = Find<void* (*)(float, float, float)>("CSharp_new_vec3__SWIG_1");
    auto deleteVec3 = Find<void (*)(void*)>("CSharp_delete_vec3");

    void* project = newProject();
    void* origin = newVec3(0.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* what;
        bool returnedEmpty;
        const char* message;
    };
    const Case cases[] = {
        {"null path", openTiff(nullptr) == nullptr, "null string"},
        {"null setting name", getInt(nullptr) == 0, "null string"},
        {"null text", wildCmp(nullptr, "*") == 0, "null string"},
        {"null project", customBlock(nullptr, 0, 0, origin, origin, 1) == nullptr,
         "Attempt to dereference null ProjectIO::Project"},
        {"null vector", customBlock(project, 0, 0, nullptr, origin, 1) == nullptr,
         "Attempt to dereference null glm::vec3"},
    };
    ASSERT_EQ(s_errors.arguments.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_TRUE(cases[i].returnedEmpty) << cases[i].what;
        EXPECT_EQ(s_errors.arguments[i], cases[i].message) << cases[i].what;
    }
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteVec3(origin);
    deleteProject(project);
}

TEST_F(HostExports, EngineExceptionsReachTheExceptionCallback)
{
    auto openTiff = Find<void* (*)(const char*)>("CSharp_OpenTIFF");
    EXPECT_EQ(openTiff("/nonexistent/zovista/stack.tif"), nullptr);
    ASSERT_EQ(s_errors.exceptions.size(), 1u);
    EXPECT_EQ(s_errors.exceptions[0], "TIFFReader error");
    EXPECT_TRUE(s_errors.arguments.empty());
}

TEST_F(HostExports, TextsReturnThroughTheStringCallback)
{
    auto newPath = Find<void* (*)(const char*)>("CSharp_new_path__SWIG_1");
    auto pathText = Find<const char* (*)(void*)>("CSharp_path_string_");
    auto deletePath = Find<void (*)(void*)>("CSharp_delete_path");
    void* path = newPath("/data/stack.tif");
    ASSERT_NE(path, nullptr);
    const size_t before = s_strings.size();
    EXPECT_STREQ(pathText(path), "/data/stack.tif");
    EXPECT_EQ(s_strings.size(), before + 1);
    deletePath(path);
}
