#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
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
        "CSharp_ConversionDriver_HasFailed", "CSharp_ConversionDriver_GetFailureReason",
        "CSharp_new_Project__SWIG_0", "CSharp_new_Project__SWIG_1", "CSharp_delete_Project",
        "CSharp_Project_GetStatus", "CSharp_Project_FinilizeConversion", "CSharp_ProjectImplInterface_FinalizeConversion",
        "CSharp_ProjectMeta_GetCurrentExperiment", "CSharp_new_DBAccessor", "CSharp_DBAccessor_GetDirectories",
        "CSharp_Project_GetMeshNamesAndSizes", "CSharp_Project_GetMeshColors", "CSharp_Project_SetMeshColor",
        "CSharp_Project_RenameMesh", "CSharp_Project_DeleteMeshByName", "CSharp_Project_GetMeshTags",
        "CSharp_Project_SetTagOpacity", "CSharp_Project_GetMinROIPoint", "CSharp_Project_SetMaskRaster",
        "CSharp_Project_GetRoiIDList", "CSharp_Project_SetPDB", "CSharp_Project_GetPDBs", "CSharp_Project_EmbedPDBs",
        "CSharp_ProjectMeta_RandomizeMeshColors", "CSharp_ProjectMeta_SetMaskRaster",
        "CSharp_new_StringIntMap__SWIG_0", "CSharp_new_StringIntPairMap__SWIG_0", "CSharp_IntPair_first_get",
        "CSharp_CreateProject__SWIG_0", "CSharp_OpenProject",
        "CSharp_Project_GetNumberOfCounts", "CSharp_Project_ImportCountLists", "CSharp_Project_GetLabels",
        "CSharp_Project_ImportMultivariateDataCSV", "CSharp_ProjectMeta_ImportMultivariateDataCSV",
        "CSharp_Project_GetCutplanes", "CSharp_Project_SetDVIDFields", "CSharp_Project_GetThresholds",
        "CSharp_Project_SetAcquisitionCoordinate", "CSharp_Project_GetMedianFilterSize",
        "CSharp_Project_GetLiveAcquisitionDirectory", "CSharp_ProjectMeta_GetNumberOfReviewedMeshes",
        "CSharp_ProjectMeta_GetLiveFilesPerImage", "CSharp_ProjectMeta_ApplyContrastDefaults",
        "CSharp_ProjectMeta_ExportTraceJSON", "CSharp_ProjectMeta_ExportTraceCSV", "CSharp_ProjectMeta_ImportTraceJSON",
        "CSharp_ProjectMeta_ImportTraceCSV", "CSharp_Project_ExportTraceJSON", "CSharp_Project_ExportTraceCSV",
        "CSharp_Project_ImportTraceJSON",
        "CSharp_ProjectMeta_ExportMeasurementJSON", "CSharp_ProjectMeta_ExportMeasurementCSV",
        "CSharp_ProjectMeta_ImportMeasurementJSON", "CSharp_ProjectMeta_ImportMeasurementCSV",
        "CSharp_Project_ExportMeasurementJSON", "CSharp_Project_ExportMeasurementCSV",
        "CSharp_Project_ImportMeasurementJSON", "CSharp_Project_ImportMeasurementCSV",
        // Counting-point files of a project and the counting point store.
        "CSharp_ProjectMeta_ExportCountJSON", "CSharp_ProjectMeta_ExportCountCSV", "CSharp_ProjectMeta_ImportCountJSON",
        "CSharp_ProjectMeta_ImportCountCSV", "CSharp_ProjectMeta_ImportCountCSVFromVaa3D",
        "CSharp_Project_ExportCountJSON", "CSharp_Project_ExportCountCSV", "CSharp_Project_ImportCountJSON",
        "CSharp_Project_ImportCountCSV", "CSharp_Project_ImportCountCSVFromVaa3D",
        "CSharp_new_CountingPointManager", "CSharp_delete_CountingPointManager", "CSharp_CountingPointManager_InjectDB",
        "CSharp_CountingPointManager_InsertPoint", "CSharp_CountingPointManager_ErasePoint",
        "CSharp_CountingPointManager_EraseAllPoints", "CSharp_CountingPointManager_ResetCountMap",
        "CSharp_CountingPointManager_GetCountMap", "CSharp_CountingPointManager_GetCountPointList",
        "CSharp_CountingPointManager_GetTotalCount", "CSharp_CountingPointManager_GetNearestPoint",
        "CSharp_CountingPointManager_SetShowCount__SWIG_0", "CSharp_CountingPointManager_SetShowCount__SWIG_1",
        "CSharp_CountingPointManager_SetShowOutsideROI__SWIG_0", "CSharp_CountingPointManager_SetShowOutsideROI__SWIG_1",
        "CSharp_CountingPointManager_GetColorByID", "CSharp_CountingPointManager_GetColorNameByID",
        "CSharp_CountingPointManager_ColorPointCompare", "CSharp_CountingPointManager_DumpCSV",
        "CSharp_CountingPointManager_DumpJSON", "CSharp_CountingPointManager_IngestCSV",
        "CSharp_CountingPointManager_IngestJSON", "CSharp_CountingPointManager_IngestCSVFromVaa3D",
        "CSharp_CountingPointManager_ColorPoint_position_get", "CSharp_CountingPointManager_ColorPoint_color_set",
        "CSharp_CountingPointManager_ColorPoint_uniqueID_get",
        "CSharp_CountingPointManager_AddTempPoint", "CSharp_CountingPointManager_InsertTempPoints",
        "CSharp_CountingPointManager_ClearTempPoints", "CSharp_CountingPointManager_ChooseTempPointsList",
        "CSharp_CountingPointManager_SyncCountingPoints", "CSharp_CountingPointManager_SetupProofreading",
        "CSharp_CountingPointManager_StartProofreading", "CSharp_CountingPointManager_StopProofreading",
        "CSharp_CountingPointManager_ResumeProofreading", "CSharp_CountingPointManager_EraseProofPoint",
        "CSharp_CountingPointManager_MoveProofPoint", "CSharp_CountingPointManager_GetNearestProofPoint",
        "CSharp_CountingPointManager_CreateMaskRasterWithPoints", "CSharp_CountingPointManager_Update",
        "CSharp_CountingPointManager_ProofPoint_id_get", "CSharp_BaseProject_GetCountingPointManager",
        "CSharp_new_CountVector__SWIG_0", "CSharp_CountVector_Add", "CSharp_new_Vec3Pair__SWIG_1",
        // The region store.
        "CSharp_new_ROIManager", "CSharp_delete_ROIManager", "CSharp_ROIManager_InjectDB",
        "CSharp_ROIManager_SaveRoiMeta__SWIG_0", "CSharp_ROIManager_EraseROI", "CSharp_ROIManager_SelectRoiByID",
        "CSharp_ROIManager_GetRoiList", "CSharp_ROIManager_SetRoiBB__SWIG_0", "CSharp_ROIManager_GetROIDataSize",
        "CSharp_ROIManager_ThresholdMask", "CSharp_ROIManager_ConvertROIDataSizeToString",
        "CSharp_ROIManager_Set2DSegmentationSlice", "CSharp_RoiMetaList_Add",
        "CSharp_ROIManager_RoiMeta_id_get", "CSharp_BaseProject_GetROIManager",
        // Mesh files and the mesh I/O job.
        "CSharp_ProjectMeta_ImportMeshOBJs", "CSharp_ProjectMeta_ImportMeshOBJsSync", "CSharp_ProjectMeta_ExportMeshOBJs",
        "CSharp_ProjectMeta_CancelMeshIO", "CSharp_ProjectMeta_GetMeshIOPercentage", "CSharp_ProjectMeta_GetMeshIOName",
        "CSharp_ProjectMeta_GetMeshIOItemizedProgress", "CSharp_Project_ImportMeshOBJs",
        "CSharp_Project_ImportMeshOBJsSync", "CSharp_Project_ExportMeshOBJs", "CSharp_Project_CancelMeshIO",
        "CSharp_Project_GetMeshIOPercentage", "CSharp_Project_GetMeshIOName", "CSharp_Project_GetMeshIOItemizedProgress",
        "CSharp_new_PathList__SWIG_0", "CSharp_PathList_Add",
        "CSharp_ProjectMeta_ExportSkeletonHOC", "CSharp_ProjectMeta_ImportSkeletonHOC",
        "CSharp_Project_ExportSkeletonHOC", "CSharp_Project_ImportSkeletonHOC",
        "CSharp_SWCManager_IngestHOCs", "CSharp_SWCManager_DumpHOC",
        "CSharp_SWCManager_ImportDragAndDroppedMouseLightJSON", "CSharp_SWCManager_ImportVoltageData",
        // The point trace store and its records.
        "CSharp_new_PointTraceManager", "CSharp_delete_PointTraceManager", "CSharp_PointTraceManager_GetTraces",
        "CSharp_PointTraceManager_GetShowPoints", "CSharp_PointTraceManager_SetShowPoints",
        "CSharp_PointTraceManager_GetDefaultPointRadius", "CSharp_PointTraceManager_GetIDNameByColor",
        "CSharp_PointTraceManager_GetColorByID", "CSharp_PointTraceManager_GetColorNameByID",
        "CSharp_PointTraceManager_InjectDB", "CSharp_PointTraceManager_InsertPoint",
        "CSharp_PointTraceManager_ErasePoint", "CSharp_PointTraceManager_ClearAllTrace",
        "CSharp_PointTraceManager_GetNearestPoint", "CSharp_PointTraceManager_GetPositionAtFrame",
        "CSharp_PointTraceManager_GetPositionLowerBoundAtFrame", "CSharp_PointTraceManager_GetPositionUpperBoundAtFrame",
        "CSharp_PointTraceManager_Update", "CSharp_PointTraceManager_DumpCSV", "CSharp_PointTraceManager_DumpJSON",
        "CSharp_PointTraceManager_IngestCSV", "CSharp_PointTraceManager_IngestJSON",
        "CSharp_new_PointTraceManager_Trace", "CSharp_delete_PointTraceManager_Trace",
        "CSharp_PointTraceManager_Trace_name_get", "CSharp_PointTraceManager_Trace_name_set",
        "CSharp_PointTraceManager_Trace_pointMap_get", "CSharp_PointTraceManager_Trace_pointMap_set",
        "CSharp_BaseProject_GetPointTraceManager",
        // The decoration store, its records and their lists.
        "CSharp_new_DecoratorToolManager", "CSharp_delete_DecoratorToolManager",
        "CSharp_DecoratorToolManager_InjectCore", "CSharp_DecoratorToolManager_InjectDB",
        "CSharp_DecoratorToolManager_PushArrow", "CSharp_DecoratorToolManager_PushBox",
        "CSharp_DecoratorToolManager_SelectArrow", "CSharp_DecoratorToolManager_SelectBox",
        "CSharp_DecoratorToolManager_UnselectAll", "CSharp_DecoratorToolManager_DeleteSelectedArrows",
        "CSharp_DecoratorToolManager_DeleteSelectedBoxes", "CSharp_DecoratorToolManager_ClearArrows",
        "CSharp_DecoratorToolManager_ClearBoxes", "CSharp_DecoratorToolManager_GetArrowContainer",
        "CSharp_DecoratorToolManager_GetBoxContainer", "CSharp_DecoratorToolManager_GetIsShowingDecorations",
        "CSharp_DecoratorToolManager_SetIsShowingDecorations", "CSharp_DecoratorToolManager_Update",
        "CSharp_new_DecoratorToolManager_Arrow", "CSharp_delete_DecoratorToolManager_Arrow",
        "CSharp_DecoratorToolManager_Arrow_a_get", "CSharp_DecoratorToolManager_Arrow_b_set",
        "CSharp_DecoratorToolManager_Arrow_threshold_along_get", "CSharp_DecoratorToolManager_Arrow_color_set",
        "CSharp_DecoratorToolManager_Arrow_alternativeColor_get", "CSharp_DecoratorToolManager_Arrow_length_get",
        "CSharp_DecoratorToolManager_Arrow_aRadius_set", "CSharp_DecoratorToolManager_Arrow_bRadius_get",
        "CSharp_DecoratorToolManager_Arrow_isSelected_get", "CSharp_DecoratorToolManager_Arrow_id_get",
        "CSharp_DecoratorToolManager_Arrow_id_set", "CSharp_new_DecoratorToolManager_Box",
        "CSharp_delete_DecoratorToolManager_Box", "CSharp_DecoratorToolManager_Box_min_get",
        "CSharp_DecoratorToolManager_Box_max_set", "CSharp_DecoratorToolManager_Box_edgeRadius_get",
        "CSharp_DecoratorToolManager_Box_id_get", "CSharp_new_ArrowList__SWIG_0", "CSharp_new_ArrowList__SWIG_1",
        "CSharp_new_ArrowList__SWIG_2", "CSharp_delete_ArrowList", "CSharp_ArrowList_Add", "CSharp_ArrowList_getitem",
        "CSharp_ArrowList_size", "CSharp_ArrowList_Reverse__SWIG_1", "CSharp_new_BoxList__SWIG_0",
        "CSharp_delete_BoxList", "CSharp_BoxList_setitem", "CSharp_BoxList_size",
        "CSharp_BaseProject_GetDecoratorToolManager",
        // The drawing store, as a handle only.
        "CSharp_BaseProject_GetDrawingManager", "CSharp_delete_DrawingManager",
        // The tracking-series store, its records and the project's series files.
        "CSharp_ProjectMeta_ExportOnionSeriesCSV", "CSharp_ProjectMeta_ImportOnionSeriesCSV",
        "CSharp_Project_ExportOnionSeriesCSV", "CSharp_Project_ImportOnionSeriesCSV",
        "CSharp_new_OnionTrackingManager", "CSharp_delete_OnionTrackingManager", "CSharp_OnionTrackingManager_InjectDB",
        "CSharp_OnionTrackingManager_DumpCSV", "CSharp_OnionTrackingManager_IngestCSV",
        "CSharp_OnionTrackingManager_GetShowPoints", "CSharp_OnionTrackingManager_SetShowPoints",
        "CSharp_OnionTrackingManager_GetMultiTrackingPoints", "CSharp_new_OnionTrackingManager_OnionPointSeries",
        "CSharp_OnionTrackingManager_CreatePointSeries", "CSharp_OnionTrackingManager_ChangeSeriesColor",
        "CSharp_OnionTrackingManager_DeleteSeries", "CSharp_OnionTrackingManager_RemovePointFromSeries",
        "CSharp_OnionTrackingManager_UpdateWorldState", "CSharp_BaseProject_GetOnionTrackingManager",
        "CSharp_OnionTrackingManager_OnionPointSeries_m_framePositions_get",
        "CSharp_OnionTrackingManager_OnionPointSeries_m_color_get",
        "CSharp_OnionTrackingManager_OnionPointSeries_m_isGrabHandleDirty_get", "CSharp_MultiTrackingPoints_getitem",
        "CSharp_MultiTrackingPoints_ContainsKey", "CSharp_MultiTrackingPoints_size", "CSharp_FramePositionMap_getitem",
        "CSharp_GetOnionColorByName", "CSharp_GetOnionColorByValue", "CSharp_GetOnionColorName",
        "CSharp_GetOnionColorValue", "CSharp_GetOnionPointRadius",
        // Skeleton files of a project, the skeleton records, the SWC text reader and
        // writer and the skeleton store.
        "CSharp_ProjectMeta_ExportSkeletonSWC", "CSharp_ProjectMeta_ExportSkeletonCSV",
        "CSharp_ProjectMeta_ExportAdjacencyListCSV", "CSharp_ProjectMeta_ImportSkeletonSWC",
        "CSharp_ProjectMeta_ImportSkeletonSWCFromVaa3D", "CSharp_ProjectMeta_ImportSWCGraph",
        "CSharp_Project_ExportSkeletonSWC", "CSharp_Project_ExportAdjacencyListCSV", "CSharp_Project_ImportSkeletonSWC",
        "CSharp_Project_ImportSkeletonSWCFromVaa3D", "CSharp_Project_ImportSWCGraph",
        "CSharp_new_Vertex__SWIG_0", "CSharp_new_Vertex__SWIG_1", "CSharp_delete_Vertex", "CSharp_Vertex_id_get",
        "CSharp_Vertex_x_set", "CSharp_Vertex_radius_get", "CSharp_Vertex_type_get", "CSharp_Vertex_visited_get",
        "CSharp_new_Edge__SWIG_1", "CSharp_Edge_idParent_get", "CSharp_Edge_idChild_get", "CSharp_new_Graph",
        "CSharp_Graph_rootIDs_get", "CSharp_Graph_vertices_get", "CSharp_Graph_edges_get", "CSharp_Graph_meta_get",
        "CSharp_new_Parser", "CSharp_Parser_ReadSWC", "CSharp_Parser_ReadSWCFromFile", "CSharp_Parser_GetErrorMessage",
        "CSharp_new_Generator", "CSharp_Generator_Write", "CSharp_Generator_WriteToFile",
        "CSharp_Generator_GetErrorMessage", "CSharp_new_SWCManager", "CSharp_delete_SWCManager",
        "CSharp_SWCManager_InjectDB", "CSharp_SWCManager_GetTransform", "CSharp_SWCManager_SetTransform",
        "CSharp_SWCManager_LabelComponents", "CSharp_SWCManager_Dfs", "CSharp_SWCManager_DfsComponentPainter",
        "CSharp_SWCManager_DfsCollect", "CSharp_SWCManager_GetColorByComponent", "CSharp_SWCManager_GetLoopControl",
        "CSharp_SWCManager_InsertPoint", "CSharp_SWCManager_InsertEdge", "CSharp_SWCManager_DeletePoint",
        "CSharp_SWCManager_UpdatePosition", "CSharp_SWCManager_UpdateType", "CSharp_SWCManager_IngestSWCs",
        "CSharp_SWCManager_IngestSWCFromVaa3D", "CSharp_SWCManager_IngestSWCGraph", "CSharp_SWCManager_DumpSWC",
        "CSharp_SWCManager_DumpCSV", "CSharp_SWCManager_DumpPositionsCSV", "CSharp_SWCManager_DumpAdjListCSV",
        "CSharp_GetBlockOffset", "CSharp_GetCustomBlock__SWIG_0", "CSharp_GetCustomBlock__SWIG_1", "CSharp_GetMaxValue",
        "CSharp_new_Raster__SWIG_0", "CSharp_Raster_GetSize", "CSharp_Raster_ConvertTo8Bit",
        "CSharp_new_DataProvider__SWIG_0", "CSharp_DataProvider_ReadBlockAtResolution",
        "CSharp_OpenTIFF", "CSharp_OpenTIFFs", "CSharp_OpenJPEGs", "CSharp_OpenPNGs", "CSharp_OpenOlympus",
        "CSharp_OpenLIF", "CSharp_Open3i", "CSharp_OpenDICOMs", "CSharp_OpenEmptyReader__SWIG_0",
        // Browsing a BossDB service and opening a box of it.
        "CSharp_new_BossDBReader__SWIG_0", "CSharp_delete_BossDBReader", "CSharp_BossDBReader_GetCollections",
        "CSharp_BossDBReader_GetCollectionExperiments", "CSharp_BossDBReader_GetCollectionExperimentsChannels",
        "CSharp_BossDBReader_GetChannelBitDepth", "CSharp_BossDBReader_OpenExperiment",
        "CSharp_BossDBReader_GetTotalSize", "CSharp_BossDBReader_SetIncludedChannels", "CSharp_GetBossDBDataProvider",
        "CSharp_BossDBReader_SWIGSmartPtrUpcast",
        // Imaris files with their scene, and MouseLight trees.
        "CSharp_OpenHDF5", "CSharp_new_HDF5Reader", "CSharp_delete_HDF5Reader", "CSharp_HDF5Reader_OpenFile",
        "CSharp_HDF5Reader_ReadBlockOfChannel", "CSharp_HDF5Reader_GetDataRangeUsage", "CSharp_HDF5Reader_GetCounts",
        "CSharp_HDF5Reader_GetSWCGraph", "CSharp_OpenMouselight",
        "CSharp_Combine2", "CSharp_Combine3", "CSharp_Combine4", "CSharp_ExtractChannel", "CSharp_ConvertTo8Bit",
        "CSharp_ConvertTo16Bit", "CSharp_ConvertToFloat", "CSharp_Invert", "CSharp_ApplyTransform",
        "CSharp_ConfigManager_LoadConfig", "CSharp_ConfigManager_GetIntVariable", "CSharp_CrashDump_DumpLog",
        "CSharp_new_CrashDump",
        "CSharp_str2ip", "CSharp_WildCmp__SWIG_0", "CSharp_WildCmp__SWIG_1", "CSharp_WildDigit__SWIG_0",
        "CSharp_WildDigit__SWIG_1",
        // Render state.
        "CSharp_RenderSchemes_OpenSchemeFile", "CSharp_RenderSchemes_Free", "CSharp_new_RenderSchemes__SWIG_0",
        "CSharp_new_RenderSchemes__SWIG_1", "CSharp_delete_RenderSchemes", "CSharp_RenderSchemes_GetCurrentRenderID",
        "CSharp_RenderSchemes_SetCurrentRenderID", "CSharp_RenderSchemes_GetCurrentRender",
        "CSharp_RenderSchemes_GetRender", "CSharp_RenderSchemes_GetRenderCount", "CSharp_RenderSchemes_GetSliceRender",
        "CSharp_RenderSchemes_ActivateRender__SWIG_0", "CSharp_RenderSchemes_ActivateRender__SWIG_1",
        "CSharp_RenderSchemes_IncreaseCurrentRender", "CSharp_RenderSchemes_DecreaseCurrentRender",
        "CSharp_RenderSchemes_ApplyCurrentRender", "CSharp_RenderSchemes_GetTransferFunction",
        "CSharp_RenderSchemes_ApplyCurrentPalette", "CSharp_RenderSchemes_AddPalette",
        "CSharp_RenderSchemes_SetCurrentPalette__SWIG_0", "CSharp_RenderSchemes_SetCurrentPalette__SWIG_1",
        "CSharp_RenderSchemes_NextPalette", "CSharp_RenderSchemes_PreviousePalette",
        "CSharp_RenderSchemes_GetCurrentPalette", "CSharp_RenderSchemes_GetCurrentPaletteID",
        "CSharp_RenderSchemes_GetCurrentPaletteIDint", "CSharp_RenderSchemes_HasPalette", "CSharp_RenderSchemes_GetRaster",
        "CSharp_RenderSchemes_SaveShaderSettings__SWIG_0", "CSharp_RenderSchemes_SaveShaderSettings__SWIG_1",
        "CSharp_RenderSchemes_LoadShaderSettings__SWIG_0", "CSharp_RenderSchemes_LoadShaderSettings__SWIG_1",
        "CSharp_RenderSchemes_Serialize", "CSharp_RenderSchemes_Deserialize",
        "CSharp_new_RenderSchemes_Render__SWIG_0", "CSharp_new_RenderSchemes_Render__SWIG_1",
        "CSharp_delete_RenderSchemes_Render", "CSharp_RenderSchemes_Render_Reload",
        "CSharp_RenderSchemes_Render_SetOptionsAndRules", "CSharp_RenderSchemes_Render_GetName",
        "CSharp_RenderSchemes_Render_GetOptions", "CSharp_RenderSchemes_Render_GetFloatVect",
        "CSharp_RenderSchemes_Render_GetVect2", "CSharp_RenderSchemes_Render_GetVect3",
        "CSharp_RenderSchemes_Render_GetVect4", "CSharp_RenderSchemes_Render_GetActiveVariant",
        "CSharp_RenderSchemes_Render_GetShader", "CSharp_RenderSchemes_Render_SetActiveVariant",
        "CSharp_RenderSchemes_Render_ActivateVariant", "CSharp_RenderSchemes_Render_ResetParametersStatus",
        "CSharp_RenderSchemes_Render_SetParametersStatusIfName", "CSharp_RenderSchemes_Render_IsOptionEnabled",
        "CSharp_RenderSchemes_Render_EnableOption", "CSharp_RenderSchemes_Render_Apply",
        "CSharp_RenderSchemes_Render_GetNativeThreshold", "CSharp_RenderSchemes_Render_GetNativeThresholds",
        "CSharp_RenderSchemes_Render_GetSliderValues", "CSharp_RenderSchemes_Render_SetSliderValue",
        "CSharp_RenderSchemes_Render_SaveSliderValue", "CSharp_RenderSchemes_Render_ToggleIntensityByChannel",
        "CSharp_RenderSchemes_Render_ToggleThresholdByChannel", "CSharp_RenderSchemes_Render_Serialize",
        "CSharp_RenderSchemes_Render_Deserialize", "CSharp_RenderSchemes_Render_ToMap",
        "CSharp_new_RenderSchemes_Render_Option", "CSharp_delete_RenderSchemes_Render_Option",
        "CSharp_RenderSchemes_Render_Option_name_get", "CSharp_RenderSchemes_Render_Option_addDivider_set",
        "CSharp_new_RenderSchemes_Render_Rule", "CSharp_delete_RenderSchemes_Render_Rule",
        "CSharp_RenderSchemes_Render_Rule_condition_set", "CSharp_RenderSchemes_Render_Rule_deactivated_get",
        "CSharp_new_RenderSchemes_Render_Variant", "CSharp_delete_RenderSchemes_Render_Variant",
        "CSharp_RenderSchemes_Render_Variant_options_get", "CSharp_RenderSchemes_Render_Variant_shader_get",
        // Volume library.
        "CSharp_new_VolumeLibrary", "CSharp_delete_VolumeLibrary", "CSharp_VolumeLibrary_ReloadLibrary",
        "CSharp_VolumeLibrary_SaveLibrary", "CSharp_VolumeLibrary_GetFilePath", "CSharp_VolumeLibrary_GetEntry",
        "CSharp_VolumeLibrary_HasEntry", "CSharp_VolumeLibrary_GetEntryFromPath", "CSharp_VolumeLibrary_HasProjectFile",
        "CSharp_VolumeLibrary_GetLibraryEntries", "CSharp_VolumeLibrary_PutEntry__SWIG_0",
        "CSharp_VolumeLibrary_DeleteEntry", "CSharp_VolumeLibrary_GetHashByProject",
        "CSharp_VolumeLibrary_GetProjectByHash", "CSharp_VolumeLibrary_SetRemoteProjectOpenedCallback",
        "CSharp_VolumeLibrary_TriggerRemoteProjectOpenedCallback", "CSharp_VolumeLibrary_AddFolder__SWIG_0",
        "CSharp_VolumeLibrary_DeleteFolder__SWIG_0", "CSharp_VolumeLibrary_UpdateFolder__SWIG_0",
        "CSharp_VolumeLibrary_GetFolders__SWIG_0", "CSharp_VolumeLibrary_CreateEntryFromPath__SWIG_0",
        "CSharp_VolumeLibrary_ImportProject__SWIG_0", "CSharp_VolumeLibrary_ImportProject__SWIG_1",
        "CSharp_VolumeLibrary_RenameEntry", "CSharp_new_VolumeLibrary_LibraryEntry",
        "CSharp_VolumeLibrary_LibraryEntry_name_get", "CSharp_VolumeLibrary_LibraryEntry_GetTypeString",
        "CSharp_new_VolumeLibraryList__SWIG_0",
        // Narration files and the narration library.
        "CSharp_new_NarrationFile", "CSharp_delete_NarrationFile", "CSharp_NarrationFile_header_set",
        "CSharp_NarrationFile_header_get", "CSharp_NarrationFile_projectNames_set",
        "CSharp_NarrationFile_projectNames_get", "CSharp_NarrationFile_supplementaryFilePaths_set",
        "CSharp_NarrationFile_supplementaryFilePaths_get", "CSharp_NarrationFile_narration_set",
        "CSharp_NarrationFile_narration_get", "CSharp_NarrationFile_preview_set", "CSharp_NarrationFile_preview_get",
        "CSharp_new_NarrationFile_NarrationFileHeader", "CSharp_delete_NarrationFile_NarrationFileHeader",
        "CSharp_NarrationFile_NarrationFileHeader_formatVersion_set",
        "CSharp_NarrationFile_NarrationFileHeader_formatVersion_get",
        "CSharp_NarrationFile_NarrationFileHeader_minBuildNumber_set",
        "CSharp_NarrationFile_NarrationFileHeader_minBuildNumber_get", "CSharp_new_NarrationFile_Narration",
        "CSharp_delete_NarrationFile_Narration", "CSharp_NarrationFile_Narration_narrationDurationSeconds_set",
        "CSharp_NarrationFile_Narration_narrationDurationSeconds_get", "CSharp_NarrationFile_Narration_recording_set",
        "CSharp_NarrationFile_Narration_recording_get", "CSharp_SaveNewNarrationFile", "CSharp_SaveNarrationFile",
        "CSharp_new_NarrationLibrary", "CSharp_delete_NarrationLibrary", "CSharp_NarrationLibrary_ReloadLibrary",
        "CSharp_NarrationLibrary_CreateFolder", "CSharp_NarrationLibrary_CreateNarrationFile",
        "CSharp_NarrationLibrary_UpdateNarrationFile", "CSharp_NarrationLibrary_ImportFile",
        "CSharp_NarrationLibrary_ExportNarration", "CSharp_NarrationLibrary_RenameFile",
        "CSharp_NarrationLibrary_MoveFilePath", "CSharp_NarrationLibrary_RemoveFile",
        "CSharp_NarrationLibrary_UpdateIndex", "CSharp_NarrationLibrary_GetFiles", "CSharp_NarrationLibrary_GetFolders",
        "CSharp_NarrationLibrary_GetFileNames", "CSharp_NarrationLibrary_GetIndexByPath",
        "CSharp_NarrationLibrary_GetPathFromFilename", "CSharp_NarrationLibrary_HasFile",
        "CSharp_NarrationLibrary_HasCollision", "CSharp_NarrationLibrary_GetThumbnailImage",
        "CSharp_NarrationLibrary_SetThumbnailImage", "CSharp_NarrationLibrary_SetNarrationSavedCallback",
        "CSharp_NarrationLibrary_SetNarrationStrSavedCallback", "CSharp_NarrationLibrary_SetNarrationVRDeleteCallback",
        "CSharp_NarrationLibrary_NarrationDeletedFromVR", "CSharp_Core_GetNarrationLibrary",
        // The presentation player.
        "CSharp_Core_GetPresentationManager", "CSharp_Core_GetPresentationLibrary",
        "CSharp_PresentationManager_PlayPresentation__SWIG_0", "CSharp_PresentationManager_StopPlaying__SWIG_0",
        "CSharp_PresentationManager_GetState", "CSharp_PresentationManager_RecordVideo",
        "CSharp_PresentationManager_PlayNextPresentationItem", "CSharp_PresentationManager_SetPlayPresentationCallback",
        // Presentation files and their writer.
        "CSharp_new_PresentationFile", "CSharp_delete_PresentationFile", "CSharp_PresentationFile_header_set",
        "CSharp_PresentationFile_header_get", "CSharp_PresentationFile_tags_set", "CSharp_PresentationFile_tags_get",
        "CSharp_PresentationFile_preview_set", "CSharp_PresentationFile_preview_get",
        "CSharp_PresentationFile_projects_set", "CSharp_PresentationFile_projects_get",
        "CSharp_PresentationFile_files_set", "CSharp_PresentationFile_files_get",
        "CSharp_PresentationFile_narrations_set", "CSharp_PresentationFile_narrations_get",
        "CSharp_PresentationFile_learningModules_set", "CSharp_PresentationFile_learningModules_get",
        "CSharp_PresentationFile_presentationOrder_set", "CSharp_PresentationFile_presentationOrder_get",
        "CSharp_new_PresentationFile_PresentationFileHeader", "CSharp_delete_PresentationFile_PresentationFileHeader",
        "CSharp_PresentationFile_PresentationFileHeader_formatVersion_set",
        "CSharp_PresentationFile_PresentationFileHeader_formatVersion_get",
        "CSharp_PresentationFile_PresentationFileHeader_minBuildNumber_set",
        "CSharp_PresentationFile_PresentationFileHeader_minBuildNumber_get",
        "CSharp_PresentationFile_PresentationFileHeader_title_set",
        "CSharp_PresentationFile_PresentationFileHeader_title_get",
        "CSharp_PresentationFile_PresentationFileHeader_author_set",
        "CSharp_PresentationFile_PresentationFileHeader_author_get",
        "CSharp_PresentationFile_PresentationFileHeader_creationDateString_set",
        "CSharp_PresentationFile_PresentationFileHeader_creationDateString_get",
        "CSharp_PresentationFile_PresentationFileHeader_description_set",
        "CSharp_PresentationFile_PresentationFileHeader_description_get",
        "CSharp_PresentationFile_PresentationFileHeader_GetVersion",
        "CSharp_PresentationFile_PresentationFileHeader_IsEncrypted",
        "CSharp_PresentationFile_PresentationFileHeader_SetEncrypted", "CSharp_new_PresentationFile_NarrationProject",
        "CSharp_delete_PresentationFile_NarrationProject", "CSharp_PresentationFile_NarrationProject_name_set",
        "CSharp_PresentationFile_NarrationProject_hash_get", "CSharp_PresentationFile_NarrationProject_url_set",
        "CSharp_new_PresentationFile_SupplementaryFile", "CSharp_delete_PresentationFile_SupplementaryFile",
        "CSharp_PresentationFile_SupplementaryFile_name_get", "CSharp_PresentationFile_SupplementaryFile_format_set",
        "CSharp_PresentationFile_SupplementaryFile_file_get", "CSharp_new_PresentationFile_Narration",
        "CSharp_delete_PresentationFile_Narration", "CSharp_PresentationFile_Narration_narrationName_set",
        "CSharp_PresentationFile_Narration_narrationDurationSeconds_get",
        "CSharp_PresentationFile_Narration_narrationRecording_get",
        "CSharp_PresentationFile_Narration_narrationThumbnail_set", "CSharp_PresentationFile_Narration_GetRaster",
        "CSharp_new_PresentationFile_PresentationInfo", "CSharp_PresentationFile_PresentationInfo_index_get",
        "CSharp_new_PresentationFile_ExerciseInfo", "CSharp_PresentationFile_ExerciseInfo_exercise_get",
        "CSharp_new_PresentationProjectList__SWIG_0", "CSharp_new_PresentationSupplementaryFileList__SWIG_0",
        "CSharp_new_PresentationNarrationList__SWIG_0", "CSharp_new_PresentationItemTypeList__SWIG_0",
        "CSharp_new_LearningModuleList__SWIG_0", "CSharp_new_PresentationFileWriter",
        "CSharp_delete_PresentationFileWriter", "CSharp_PresentationFileWriter_WriteFile",
        // Supplemental library and slide-show archives.
        "CSharp_new_SupplementalLibrary", "CSharp_delete_SupplementalLibrary",
        "CSharp_SupplementalLibrary_ReloadLibrary", "CSharp_SupplementalLibrary_GetFileFormat",
        "CSharp_SupplementalLibrary_AddFile", "CSharp_SupplementalLibrary_AddFolder",
        "CSharp_SupplementalLibrary_AddPath", "CSharp_SupplementalLibrary_RemoveFile",
        "CSharp_SupplementalLibrary_RenameFile", "CSharp_SupplementalLibrary_MoveFilePath",
        "CSharp_SupplementalLibrary_UpdateIndex", "CSharp_SupplementalLibrary_SetActiveFilesList",
        "CSharp_SupplementalLibrary_GetActiveFilesList", "CSharp_SupplementalLibrary_GetActivePath",
        "CSharp_SupplementalLibrary_GetFolders", "CSharp_SupplementalLibrary_GetFiles",
        "CSharp_SupplementalLibrary_GetIndexMap", "CSharp_SupplementalLibrary_GetIndexByPath",
        "CSharp_SupplementalLibrary_GetPath", "CSharp_SupplementalLibrary_HasFile",
        "CSharp_SupplementalLibrary_GetIsActiveDirectoryDirty", "CSharp_SupplementalLibrary_SetIsActiveDirectoryDirty",
        "CSharp_SupplementalLibrary_ExportSlideShow", "CSharp_SupplementalLibrary_ImportSlideShow",
        "CSharp_new_SupplementalLibrary_SupplementalFileEntry",
        "CSharp_SupplementalLibrary_SupplementalFileEntry_path_get",
        "CSharp_SupplementalLibrary_SupplementalFileEntry_index_get", "CSharp_new_SupplementalFileMap__SWIG_0",
        "CSharp_new_SupplementalIndexMap__SWIG_0", "CSharp_Core_GetSupplementalLibrary",
        // The slide on the room's TV and the podium's thumbnail strips.
        "CSharp_Core_GetSupplementalFileManager", "CSharp_SupplementalFileManager_SetDisplayImage",
        "CSharp_SupplementalFileManager_SetSlideIndex", "CSharp_SupplementalFileManager_LaunchZVC",
        "CSharp_SupplementalFileManager_Update", "CSharp_SupplementalFileManager_GetDisplayImageName",
        "CSharp_SupplementalFileManager_GetSlideIndex", "CSharp_Core_GetPreview", "CSharp_Core_SetPreview",
        "CSharp_Core_GetLibraryPreview", "CSharp_Core_GetSlidesHost", "CSharp_Preview_SetHost",
        "CSharp_Preview_SetIsShown", "CSharp_Preview_SetIsDirty", "CSharp_Preview_Next", "CSharp_Preview_Previous",
        "CSharp_Preview_Load", "CSharp_Preview_LoadIfNeeded", "CSharp_Preview_Refresh",
        "CSharp_Preview_GetPlacementFlag", "CSharp_new_PresentationPreview", "CSharp_new_LibraryPreview",
        "CSharp_delete_Preview",
        // Cards.
        "CSharp_new_CardManager", "CSharp_delete_CardManager", "CSharp_CardManager_CreateCard",
        "CSharp_CardManager_SaveCard", "CSharp_CardManager_SaveCardToDB", "CSharp_CardManager_SaveCardToFile",
        "CSharp_CardManager_GetCard", "CSharp_CardManager_GetProjectCards", "CSharp_CardManager_DeleteCard",
        "CSharp_CardManager_GetSupplementalCard", "CSharp_CardManager_GetIsRestoringSharedCard",
        "CSharp_CardManager_SetIsRestoringSharedCard", "CSharp_CardManager_RestoreState__SWIG_0",
        "CSharp_CardManager_RefreshProjectTreeView", "CSharp_CardManager_RefreshPresentationTreeView",
        "CSharp_CardManager_SetCardSavedCallback", "CSharp_CardManager_SetRefreshProjectInfoCallback",
        "CSharp_CardManager_SetRefreshProjectTreeViewCallback",
        "CSharp_CardManager_SetRefreshPresentationTreeViewCallback", "CSharp_CardManager_CreateTest",
        "CSharp_new_CardRecord", "CSharp_delete_CardRecord", "CSharp_CardRecord_m_title_set",
        "CSharp_CardRecord_m_user_rotation_get", "CSharp_CardRecord_ToJson", "CSharp_CardRecord_FromJson",
        "CSharp_CardRecord_PoseFromJson", "CSharp_CardRecord_ScenePoseFromJson", "CSharp_new_ProjectCards__SWIG_0",
        // The manager registry.
        "CSharp_new_Core__SWIG_0", "CSharp_new_Core__SWIG_1", "CSharp_new_Core__SWIG_2", "CSharp_delete_Core",
        "CSharp_Core_GetEventManager", "CSharp_Core_GetGeometryRenderer", "CSharp_Core_GetMenuStateMachine",
        "CSharp_Core_GetMaterialFactory", "CSharp_Core_GetVRWorldTransform", "CSharp_Core_GetVolumeLibrary",
        "CSharp_Core_GetCardManager", "CSharp_Core_GetCamera", "CSharp_Core_GetProject",
        "CSharp_Core_GetAttachedProject", "CSharp_Core_GetCurrentProject", "CSharp_Core_GetPreviousProject",
        "CSharp_Core_HasAttachedProject", "CSharp_Core_HasBoundProject", "CSharp_Core_ResetProjectSelection",
        "CSharp_Core_SetProject", "CSharp_Core_SetAttachedProject", "CSharp_Core_CloseProjects",
        "CSharp_Core_LoadFontStyles", "CSharp_Core_GetHWND", "CSharp_Core_InjectHWND", "CSharp_Core_GetVRamSizeGLint",
        "CSharp_Core_SetVRamSizeGLint", "CSharp_Core_GetBuildNumber", "CSharp_Core_SetBuildNumber",
        "CSharp_Core_SetCloseZovistaFromLayoutManagerCallback", "CSharp_Core_CloseZovistaFromLayoutManager",
        "CSharp_Core_GetWorldState",
        // Exhibit mode and its screen saver.
        "CSharp_Core_GetScreenSaver", "CSharp_ScreenSaver_SetIsExhibitMode", "CSharp_ScreenSaver_GetIsExhibitMode",
        "CSharp_ScreenSaver_GetIsScreenSaverOn",
        // The avatars: the user's own model downloaded and deleted by the host.
        "CSharp_Core_GetAvatarManager", "CSharp_AvatarManager_DownloadAvatar__SWIG_0",
        "CSharp_AvatarManager_DeleteAvatar", "CSharp_AvatarManager_HasUserAvatar", "CSharp_AvatarManager_AddModel__SWIG_0",
        // The application object.
        "CSharp_new_zvApplication", "CSharp_delete_zvApplication", "CSharp_zvApplication_SetupFileSystem",
        "CSharp_zvApplication_Init", "CSharp_zvApplication_Free", "CSharp_zvApplication_SetHasGlfw",
        "CSharp_zvApplication_GetHasGlfw", "CSharp_zvApplication_SetDPI", "CSharp_zvApplication_InjectHWND",
        "CSharp_zvApplication_GetCore", "CSharp_zvApplication_GetAboutJSONParser",
        "CSharp_zvApplication_GetVersionChecker", "CSharp_zvApplication_GetUsageReporter",
        // Capture: Core's manager, the receivers and the picture encoders and writers.
        "CSharp_Core_GetCaptureManager", "CSharp_CaptureManager_SetReciever", "CSharp_CaptureManager_GetCaptureReceiver",
        "CSharp_CaptureManager_GetLastRaster", "CSharp_CaptureManager_GetIsThumbnailCapture",
        "CSharp_CaptureManager_SetIsThumbnailCapture", "CSharp_CaptureManager_GetAreMenusDirty",
        "CSharp_CaptureManager_SetAreMenusDirty", "CSharp_CaptureManager_PushAudioBuffer",
        "CSharp_CaptureManager_Update", "CSharp_new_CaptureReciever", "CSharp_delete_CaptureReciever",
        "CSharp_CaptureReciever_director_connect", "CSharp_CaptureReciever_Update", "CSharp_CaptureReciever_PushFrame",
        "CSharp_CaptureReciever_PushAudioBuffer", "CSharp_CaptureReciever_IsFrameNeeded", "CSharp_CaptureReciever_IsDone",
        "CSharp_CaptureReciever_IsOffscreen", "CSharp_CaptureReciever_GetSize", "CSharp_CaptureReciever_IsAlphaNeeded",
        "CSharp_CaptureReciever_GetNextFrameTime", "CSharp_CaptureReciever_SetEndTime", "CSharp_CaptureReciever_GetFOV",
        "CSharp_CaptureReciever_PreRender", "CSharp_CaptureReciever_PostRender", "CSharp_new_FrameCallbackReceiver",
        "CSharp_delete_FrameCallbackReceiver", "CSharp_new_DroneCaptureReceiver", "CSharp_delete_DroneCaptureReceiver",
        "CSharp_DroneCaptureReceiver_SetSize", "CSharp_DroneCaptureReceiver_ClearDone",
        "CSharp_DroneCaptureReceiver_MarkDone", "CSharp_Raster2JPEG", "CSharp_Raster2PNG", "CSharp_Resize",
        "CSharp_WriteJpegFile", "CSharp_WritePngFile__SWIG_0", "CSharp_WritePngFile__SWIG_1",
        "CSharp_WriteTiffFile__SWIG_0", "CSharp_WriteTiffFile__SWIG_2",
        // The key-frame time line, its two tracks and a key's span.
        "CSharp_Core_GetKeyFrameManager", "CSharp_KeyFrameManager_Update", "CSharp_KeyFrameManager_GetTime",
        "CSharp_KeyFrameManager_GetLastTime", "CSharp_KeyFrameManager_GetTotalTime", "CSharp_KeyFrameManager_GetEndTime",
        "CSharp_KeyFrameManager_SetTime", "CSharp_KeyFrameManager_JumpTimeToKeyFrame",
        "CSharp_KeyFrameManager_SetTimeAndMoveKeyFrame", "CSharp_KeyFrameManager_GetKeyFrameTrack",
        "CSharp_KeyFrameManager_GetKeyFrameTime", "CSharp_KeyFrameManager_DeleteCurrentKeyFrame",
        "CSharp_KeyFrameManager_DeleteAllKeyFrames", "CSharp_KeyFrameManager_ResetUserKeyFrames",
        "CSharp_KeyFrameManager_InjectDB", "CSharp_KeyFrameManager_GetAreKeyFramesActive",
        "CSharp_KeyFrameManager_SetAreKeyFramesActive", "CSharp_KeyFrameManager_GetPlayIntroSequence",
        "CSharp_KeyFrameManager_SetPlayIntroSequence", "CSharp_KeyFrameManager_GetPlayKeyFrameSequence",
        "CSharp_KeyFrameManager_SetPlayKeyFrameSequence", "CSharp_KeyFrameManager_GetShouldStartCapture",
        "CSharp_KeyFrameManager_SetShouldStartCapture", "CSharp_KeyFrameManager_GetIsCapturing",
        "CSharp_KeyFrameManager_SetIsCapturing", "CSharp_KeyFrameManager_GetUsePrevCamera",
        "CSharp_KeyFrameManager_SetUsePrevCamera", "CSharp_KeyFrameManager_GetAreMenusDirty",
        "CSharp_KeyFrameManager_SetAreMenusDirty", "CSharp_KeyFrameManager_SetShowRotationHandle",
        "CSharp_KeyFrameManager_GetRotationDirection", "CSharp_KeyFrameManager_ResetCameraTransformation",
        "CSharp_KeyFrameManager_SaveStrideAndFoveation", "CSharp_KeyFrameManager_RecoverStrideAndFoveation",
        "CSharp_delete_KeyFrameManager", "CSharp_ITrack_AddKeyFrame", "CSharp_ITrack_AddKeyFrameWithState",
        "CSharp_ITrack_MoveKeyFrame", "CSharp_ITrack_Clear", "CSharp_ITrack_DeleteKeyFrame",
        "CSharp_ITrack_ApplyKeyFrame", "CSharp_ITrack_GetEndTime", "CSharp_ITrack_GetKeyFrameTime",
        "CSharp_ITrack_GetKeyFrames", "CSharp_delete_ITrack", "CSharp_new_KeyFrameSpan", "CSharp_delete_KeyFrameSpan",
        "CSharp_KeyFrameSpan_start_set", "CSharp_KeyFrameSpan_start_get", "CSharp_KeyFrameSpan_hold_set",
        "CSharp_KeyFrameSpan_hold_get",
        // The usage session and the update check.
        "CSharp_new_UsageReporter", "CSharp_delete_UsageReporter", "CSharp_UsageReporter_LogEvent",
        "CSharp_UsageReporter_UpdateLogTime", "CSharp_UsageReporter_Update", "CSharp_new_UsageReporter_Session",
        "CSharp_delete_UsageReporter_Session", "CSharp_UsageReporter_Session_licenseID_get",
        "CSharp_UsageReporter_Session_licenseID_set", "CSharp_UsageReporter_Session_buildNumber_get",
        "CSharp_UsageReporter_Session_buildNumber_set", "CSharp_UsageReporter_Session_startTimeStamp_get",
        "CSharp_UsageReporter_Session_startTimeStamp_set", "CSharp_UsageReporter_Session_runTime_get",
        "CSharp_UsageReporter_Session_runTime_set", "CSharp_UsageReporter_Session_logTimes_get",
        "CSharp_UsageReporter_Session_logTimes_set", "CSharp_UsageReporter_Session_events_get",
        "CSharp_UsageReporter_Session_events_set", "CSharp_new_VersionChecker", "CSharp_delete_VersionChecker",
        "CSharp_VersionChecker_CheckForUpdate", "CSharp_VersionChecker_AskShouldUpdate",
        "CSharp_VersionChecker_GetBuildNumber", "CSharp_VersionChecker_IsLocalBuild",
        "CSharp_VersionChecker_IsUpdateAvailable", "CSharp_VersionChecker_GetUpdateInstallerName",
        "CSharp_zvApplication_GetCameraController", "CSharp_zvApplication_GetSwapInterval",
        "CSharp_zvApplication_GetBuildNumber", "CSharp_zvApplication_GetGitDescribe", "CSharp_zvApplication_Update",
        "CSharp_zvApplication_SetScreenViewportSize", "CSharp_zvApplication_SetVRViewportSize",
        "CSharp_zvApplication_OnIconifyEvent", "CSharp_zvApplication_OpenProjectByPath__SWIG_0",
        "CSharp_zvApplication_OpenProjectByPath__SWIG_1", "CSharp_zvApplication_OpenProjectByPath__SWIG_2",
        "CSharp_zvApplication_CloseOpenedProject", "CSharp_zvApplication_DiscoverLocalServers",
        "CSharp_zvApplication_OpenProjectList",
        "CSharp_zvApplication_OpenHelpMenu", "CSharp_zvApplication_ToggleVisibleRoom", "CSharp_zvApplication_OnShow",
        "CSharp_zvApplication_OnHotKey", "CSharp_zvApplication_DrawAll", "CSharp_zvApplication_NonGUIDraw",
        "CSharp_zvApplication_SetFOV", "CSharp_zvApplication_OffScreenRender",
        "CSharp_zvApplication_OffScreenRenderStereoVR", "CSharp_zvApplication_GrabScreen",
        "CSharp_zvApplication_GenerateCubeMap", "CSharp_BoostInit", "CSharp_new_ScreenBufferSizes",
        "CSharp_ScreenBufferSizes_framebufferWidth_set", "CSharp_ScreenBufferSizes_windowHeight_get",
        // The execution driver.
        "CSharp_new_ExecutionDriver", "CSharp_delete_ExecutionDriver", "CSharp_ExecutionDriver_Initialize__SWIG_0",
        "CSharp_ExecutionDriver_Initialize__SWIG_1", "CSharp_ExecutionDriver_RunAsync__SWIG_0",
        "CSharp_ExecutionDriver_RunAsync__SWIG_1", "CSharp_ExecutionDriver_Update",
        "CSharp_ExecutionDriver_RequestUpdate", "CSharp_ExecutionDriver_Wait", "CSharp_ExecutionDriver_Terminate",
        "CSharp_ExecutionDriver_BringForeground", "CSharp_ExecutionDriver_BringBackground",
        "CSharp_ExecutionDriver_Close", "CSharp_ExecutionDriver_IsGoingToEnterForeground",
        "CSharp_ExecutionDriver_IsGoingToEnterBackground", "CSharp_ExecutionDriver_IsRunningForeground",
        "CSharp_ExecutionDriver_IsRunningBringBackground", "CSharp_ExecutionDriver_IsGoingToExit",
        "CSharp_ExecutionDriver_SetDecorated", "CSharp_ExecutionDriver_SetCloseToBackground",
        "CSharp_ExecutionDriver_SetIsChildWindow", "CSharp_ExecutionDriver_GetApp", "CSharp_ExecutionDriver_GetHWND",
        "CSharp_ExecutionDriver_DoUpdateFinalize",
        // About information.
        "CSharp_new_AboutJSONParser", "CSharp_delete_AboutJSONParser", "CSharp_AboutJSONParser_ParseAboutInfo",
        "CSharp_AboutJSONParser_GetLicenseEntry", "CSharp_AboutJSONParser_GetLicenseList",
        "CSharp_new_AboutLicenseEntry", "CSharp_delete_AboutLicenseEntry", "CSharp_AboutLicenseEntry_name_get",
        "CSharp_AboutLicenseEntry_name_set", "CSharp_AboutLicenseEntry_license_get",
        "CSharp_AboutLicenseEntry_website_get", "CSharp_new_LicenseJson", "CSharp_delete_LicenseJson",
        "CSharp_LicenseJson_version_get", "CSharp_LicenseJson_revisionDate_get", "CSharp_LicenseJson_ZovistaLibs_get",
        "CSharp_LicenseJson_isValid_get", "CSharp_new_AboutLicenseList__SWIG_0", "CSharp_delete_AboutLicenseList",
        "CSharp_AboutLicenseList_getitem", "CSharp_AboutLicenseList_size",
        // The shared-state register and its processors.
        "CSharp_new_StateProcessorRegister", "CSharp_delete_StateProcessorRegister",
        "CSharp_StateProcessorRegister_GetProcessorHash", "CSharp_StateProcessorRegister_ProcessState",
        "CSharp_IStateProcessor_IsGlobalState", "CSharp_IStateProcessor_UpdateState", "CSharp_delete_IStateProcessor",
        "CSharp_delete_IStateProcessorGlobal", "CSharp_delete_IStateProcessorUser",
        "CSharp_IStateProcessorGlobal_SWIGUpcast", "CSharp_IStateProcessorUser_SWIGUpcast",
        // The mask octree file reader.
        "CSharp_new_MaskOctreeReader", "CSharp_delete_MaskOctreeReader", "CSharp_MaskOctreeReader_Init",
        "CSharp_MaskOctreeReader_GetBlock", "CSharp_MaskOctreeReader_GetBlockByPoint",
        "CSharp_MaskOctreeReader_GetBlockOffset",
        // Mask statistics, and the mask raster reader and slice exporter with Core's one.
        "CSharp_new_MaskStatsCalculator__SWIG_0", "CSharp_new_MaskStatsCalculator__SWIG_1",
        "CSharp_delete_MaskStatsCalculator", "CSharp_MaskStatsCalculator_Calculate__SWIG_0",
        "CSharp_MaskStatsCalculator_Calculate__SWIG_1", "CSharp_MaskStatsCalculator_Stop",
        "CSharp_MaskStatsCalculator_GetMaskStatisticsStatus", "CSharp_MaskStatsCalculator_GetNumVoxelsProcessed",
        "CSharp_MaskStatsCalculator_GetTotalVoxelCount", "CSharp_MaskStatsCalculator_ExportResultsToCSV",
        "CSharp_new_MaskOctreeRasterExtractor__SWIG_0", "CSharp_new_MaskOctreeRasterExtractor__SWIG_1",
        "CSharp_delete_MaskOctreeRasterExtractor", "CSharp_MaskOctreeRasterExtractor_ExportTiffFile__SWIG_0",
        "CSharp_MaskOctreeRasterExtractor_ExportTiffFile__SWIG_3", "CSharp_MaskOctreeRasterExtractor_GetCustomBlock",
        "CSharp_MaskOctreeRasterExtractor_SetShouldCancel", "CSharp_Core_GetMaskOctreeExtractor",
    };
    for (const char* name : names)
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    // Test seams and the built-in crash-log key stay inside.
    for (const char* name : {"CSharp_ConversionDriver_SetBrickVoxelCeiling", "CSharp_CrashDump_kDefaultLogKey_get",
                             "CSharp_CardManager_SetRestoreContext", "CSharp_RenderSchemes_Render_FindFloatParameter",
                             "CSharp_zvApplication_SetCore", "CSharp_ExecutionDriver_GetFrameCount",
                             "CSharp_GetBuildNumber", "CSharp_Project_ApplyContrastDefaults",
                             "CSharp_Project_GetLiveFilesPerImage", "CSharp_Project_SetLiveFilesPerImage",
                             "CSharp_Project_ImportTraceCSV", "CSharp_Project_ExportSkeletonCSV",
                             "CSharp_ProjectImplInterface_SetMaskFile",
                             "CSharp_ProjectImplInterface_GetMaskFileMutex", "CSharp_OctreeDriver_OpenMaskOctreeFile",
                             "CSharp_OctreeDriver_LoadMaskBlocks", "CSharp_OctreeDriver_LoadMaskBlockFromFile",
                             "CSharp_OctreeDriver_EnsureMaskBlockLoaded", "CSharp_OctreeDriver_BindNearestMaskBlock",
                             // The key frames' own: Core builds the manager, the application draws the tracks.
                             "CSharp_new_KeyFrameManager", "CSharp_KeyFrameManager_GetCameraTrack",
                             "CSharp_KeyFrameManager_GetWorldStateTrack", "CSharp_ITrack_Draw", "CSharp_ITrack_Load",
                             "CSharp_new_ITrack"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
    EXPECT_EQ(Find<int (*)()>("GetBuildNumber")(), -1);
}

// The exports that work with a host's own values: key bytes, matrices with their
// numbers, the sample types, the message boxes and the series' handles; the tests'
// watch on assisted tracing stays inside.
TEST_F(HostExports, TheHostsValuesHaveTheirExports)
{
    for (const char* name :
         {"CSharp_OpenProjectWithKeyBytes", "CSharp_PresentationLibrary_SetEncryptionKeyBytes", "CSharp_mat4_Get",
          "CSharp_mat4_Set", "CSharp_DataTypeAndChannelToRasterType", "CSharp_RasterTypeToDataTypeAndChannel",
          "CSharp_GetDataTypeAsString", "CSharp_MAX_KEY_get", "CSharp_AssertMessage", "CSharp_ErrorMessage",
          "CSharp_NotificationMessage", "CSharp_Ask", "CSharp_SetHostMessageBoxProvider",
          "CSharp_new_IHostMessageBoxProvider__SWIG_0", "CSharp_IHostMessageBoxProvider_director_connect",
          "CSharp_IHostMessageBoxProvider_ShowMessageBox", "CSharp_delete_IHostMessageBoxProvider",
          "CSharp_OnionTrackingManager_OnionPointSeries_m_grabHandle_get", "CSharp_delete_InteractiveObject",
          "CSharp_delete_ObjectScene", "CSharp_OnionTrackingManager_SetHighlightedPoint"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_SWCManager_SetHelperGraphProgress", "CSharp_SWCManager_SetPathSearchStart"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    // A matrix is made as the identity and read and written by row and column.
    void* matrix = Find<void* (*)()>("CSharp_new_mat4")();
    auto get = Find<float (*)(void*, int, int)>("CSharp_mat4_Get");
    Find<void (*)(void*, int, int, float)>("CSharp_mat4_Set")(matrix, 1, 3, 6.0f);
    EXPECT_EQ((std::vector<float>{get(matrix, 0, 0), get(matrix, 3, 3), get(matrix, 0, 1), get(matrix, 1, 3),
                                  get(matrix, 3, 1)}),
              (std::vector<float>{1, 1, 0, 6, 0}));
    get(matrix, 4, 0);
    ASSERT_EQ(s_errors.exceptions.size(), 1u);
    EXPECT_EQ(s_errors.exceptions[0], "mat4: no element at row 4, column 0");
    Find<void (*)(void*)>("CSharp_delete_mat4")(matrix);

    // (UINT16, 3) is RGB16, (FLOAT, 5) nothing; RGHF is two half floats, 20 nothing.
    auto compose = Find<int (*)(int, int)>("CSharp_DataTypeAndChannelToRasterType");
    EXPECT_EQ(compose(1, 3), 7);
    EXPECT_EQ(compose(4, 5), -1);
    auto split = Find<void (*)(int, int*, int*)>("CSharp_RasterTypeToDataTypeAndChannel");
    int type = 0;
    int channels = 0;
    split(17, &type, &channels);
    EXPECT_EQ(std::make_pair(type, channels), std::make_pair(3, 2));
    split(20, &type, &channels);
    EXPECT_EQ(std::make_pair(type, channels), std::make_pair(-1, -1));
    auto name = Find<const char* (*)(int)>("CSharp_GetDataTypeAsString");
    EXPECT_STREQ(name(3), "Half-Float");
    EXPECT_STREQ(name(9), "");
    EXPECT_EQ(Find<int (*)()>("CSharp_MAX_KEY_get")(), 1024);
}

// The managed host's box provider: its proxy connects the one callback of the
// director, and every box of the engine reaches it with its caption, text, kind,
// icon and labels; the answer the host gives comes back mapped.
namespace
{
struct ShownBox
{
    std::string caption;
    std::string text;
    int buttons = -1;
    int icon = -1;
    std::vector<std::string> labels;
};
std::vector<ShownBox> s_boxes;
std::vector<int> s_answers;
void* s_library_for_boxes = nullptr;

int ShowBox(const char* text, const char* caption, int buttons, int icon, void* labels)
{
    auto size = reinterpret_cast<unsigned long (*)(void*)>(dlsym(s_library_for_boxes, "CSharp_StringVector_size"));
    auto item = reinterpret_cast<const char* (*)(void*, int)>(dlsym(s_library_for_boxes, "CSharp_StringVector_getitem"));
    ShownBox box{caption, text, buttons, icon, {}};
    for (unsigned long i = 0; i < size(labels); ++i)
        box.labels.push_back(item(labels, static_cast<int>(i)));
    s_boxes.push_back(box);
    const int answer = s_answers.front();
    s_answers.erase(s_answers.begin());
    return answer;
}
} // namespace

TEST_F(HostExports, TheHostsBoxProviderShowsEveryBox)
{
    s_library_for_boxes = s_library;
    s_boxes.clear();
    s_answers = {0, 2, 3}; // Ok, No, Cancel
    void* provider = Find<void* (*)()>("CSharp_new_IHostMessageBoxProvider__SWIG_0")();
    Find<void (*)(void*, int (*)(const char*, const char*, int, int, void*))>(
        "CSharp_IHostMessageBoxProvider_director_connect")(provider, ShowBox);
    Find<void (*)(void*)>("CSharp_SetHostMessageBoxProvider")(provider);

    Find<void (*)(const char*)>("CSharp_ErrorMessage")("The disk is full.");
    void* options = Find<void* (*)()>("CSharp_new_StringVector__SWIG_0")();
    auto add = Find<void (*)(void*, const char*)>("CSharp_StringVector_Add");
    add(options, "Keep");
    add(options, "Discard");
    EXPECT_EQ(Find<int (*)(void*, const char*)>("CSharp_Ask")(options, "Keep the mask?"), 1);
    EXPECT_EQ(Find<int (*)(const char*, int, const char*, const char*)>("CSharp_AssertMessage")("host.cs", 3, "ready",
                                                                                              "Not ready"),
              2);
    ASSERT_EQ(s_boxes.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{s_boxes[0].caption, s_boxes[0].text}),
              (std::vector<std::string>{"Error", "The disk is full.\n"}));
    EXPECT_EQ((std::vector<int>{s_boxes[1].buttons, s_boxes[1].icon}), (std::vector<int>{1, 1}));
    EXPECT_EQ(s_boxes[1].labels, (std::vector<std::string>{"Keep", "Discard"}));
    EXPECT_EQ(s_boxes[2].caption, "ZVASSERT failed at: host.cs(3)");
    EXPECT_EQ(s_boxes[2].labels, (std::vector<std::string>{"Debug", "Ignore", "Continue"}));
    EXPECT_TRUE(s_errors.arguments.empty());

    // Unregistered, a box is only logged and answers its default.
    Find<void (*)(void*)>("CSharp_SetHostMessageBoxProvider")(nullptr);
    EXPECT_EQ(Find<int (*)(const char*, int, const char*, const char*)>("CSharp_AssertMessage")("host.cs", 4, "ready",
                                                                                              "Alone"),
              2);
    EXPECT_EQ(s_boxes.size(), 3u);
    Find<void (*)(void*)>("CSharp_delete_StringVector")(options);
    Find<void (*)(void*)>("CSharp_delete_IHostMessageBoxProvider")(provider);
}

// Filling the overlap mask from a surface refuses each missing argument through the
// argument callback before the region store is asked.
TEST_F(HostExports, MeshToMaskRefusesEachMissingArgument)
{
    void* roi = Find<void* (*)(void*, unsigned)>("CSharp_new_ROIManager")(nullptr, 0);
    void* box = Find<void* (*)()>("CSharp_new_Vec3Pair__SWIG_0")();
    void* matrix = Find<void* (*)()>("CSharp_new_mat4")();
    void* renderer = Find<void* (*)()>("CSharp_new_DenseVoxelRenderer")();
    void* collider = Find<void* (*)()>("CSharp_new_MeshCollider")();
    auto meshToMask = Find<void (*)(void*, void*, void*, void*, void*, void*)>("CSharp_ROIManager_MeshToMask");
    struct Case
    {
        const char* what;
        void* roiBox;
        void* volumeBox;
        void* voxelToMesh;
        void* maskRenderer;
        void* meshCollider;
        const char* message;
    };
    const char* pairMessage = "std::pair< glm::vec3,glm::vec3 > const & is null";
    for (const Case& c : {Case{"region box", nullptr, box, matrix, renderer, collider, pairMessage},
                          Case{"volume box", box, nullptr, matrix, renderer, collider, pairMessage},
                          Case{"matrix", box, box, nullptr, renderer, collider, "glm::mat4 const & is null"},
                          Case{"renderer", box, box, matrix, nullptr, collider,
                               "Attempt to dereference null DenseVoxelRenderer"},
                          Case{"collider", box, box, matrix, renderer, nullptr,
                               "Attempt to dereference null MeshCollider"}})
    {
        SCOPED_TRACE(c.what);
        s_errors = HostErrors();
        meshToMask(roi, c.roiBox, c.volumeBox, c.voxelToMesh, c.maskRenderer, c.meshCollider);
        EXPECT_EQ(s_errors.arguments, std::vector<std::string>{c.message});
        EXPECT_TRUE(s_errors.exceptions.empty());
        EXPECT_FALSE(Find<unsigned (*)(void*)>("CSharp_ROIManager_GetHasRunningTasks")(roi));
    }
    Find<void (*)(void*)>("CSharp_delete_MeshCollider")(collider);
    Find<void (*)(void*)>("CSharp_delete_DenseVoxelRenderer")(renderer);
    Find<void (*)(void*)>("CSharp_delete_mat4")(matrix);
    Find<void (*)(void*)>("CSharp_delete_Vec3Pair")(box);
    Find<void (*)(void*)>("CSharp_delete_ROIManager")(roi);
}

// A capture's quality settings are saved for one of Core's projects: a missing one is
// refused before the manager is asked.
TEST_F(HostExports, TheKeyFrameCaptureQualityRefusesAMissingProject)
{
    using Call = void (*)(void*, void*);
    for (const char* name :
         {"CSharp_KeyFrameManager_SaveStrideAndFoveation", "CSharp_KeyFrameManager_RecoverStrideAndFoveation"})
    {
        SCOPED_TRACE(name);
        s_errors = HostErrors();
        Find<Call>(name)(nullptr, nullptr);
        ASSERT_EQ(s_errors.arguments.size(), 1u);
        EXPECT_EQ(s_errors.arguments[0], "Attempt to dereference null VoxelProject");
        EXPECT_TRUE(s_errors.exceptions.empty());
    }
}

TEST_F(HostExports, ReadersOverOpenProjectsAreExported)
{
    for (const char* name :
         {"CSharp_new_CombinedVolumeReader", "CSharp_delete_CombinedVolumeReader",
          "CSharp_CombinedVolumeReader_ReadBlock__SWIG_1", "CSharp_CombinedVolumeReader_GetSize",
          "CSharp_CombinedVolumeReader_GetFrameCount", "CSharp_CombinedVolumeReader_GetDataType",
          "CSharp_CombinedVolumeReader_GetChannelsCount", "CSharp_CombinedVolumeReader_HasSupportOfArbitraryReads",
          "CSharp_CombinedVolumeReader_GetSampleMagnitude", "CSharp_CombinedVolumeReader_SetSampleMagnitude",
          "CSharp_CombinedVolumeReader_SetStitchMode", "CSharp_GetCombinedDataProvider",
          "CSharp_new_ProjectExtractorReader", "CSharp_delete_ProjectExtractorReader",
          "CSharp_ProjectExtractorReader_ReadBlock__SWIG_1", "CSharp_ProjectExtractorReader_GetSize",
          "CSharp_ProjectExtractorReader_GetFrameCount", "CSharp_ProjectExtractorReader_GetDataType",
          "CSharp_ProjectExtractorReader_GetChannelsCount", "CSharp_ProjectExtractorReader_HasSupportOfArbitraryReads",
          "CSharp_ProjectExtractorReader_CopyColorsToROIProject", "CSharp_GetProjectExtractorDataProvider"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
}

TEST_F(HostExports, ScriptingBridgeAndDialerAreExported)
{
    for (const char* name :
         {"CSharp_GetRasterAsNumpyArray__SWIG_0", "CSharp_GetRasterAsNumpyArray__SWIG_1",
          "CSharp_GetRasterFromNumpyArray", "CSharp_InitSkimage", "CSharp_RunPythonScript", "CSharp_SLIC",
          "CSharp_GetPackageVersionString", "PyInit_logger", "CSharp_new_NNGDialer", "CSharp_delete_NNGDialer",
          "CSharp_NNGDialer_Connect", "CSharp_NNGDialer_SendMessage__SWIG_0", "CSharp_NNGDialer_SendMessage__SWIG_1"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    // The listener is Core's own; the logger module is Python's.
    for (const char* name : {"CSharp_Core_GetNNGListener", "CSharp_PyInit_logger"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// The user's account as the host drives it: the operations and the records are
// exported, and a missing record is refused through the argument callback.
TEST_F(HostExports, UserAuthenticatorIsExportedAndRefusesMissingRecords)
{
    for (const char* name :
         {"CSharp_new_UserAuthenticator", "CSharp_delete_UserAuthenticator", "CSharp_UserAuthenticator_LogIn",
          "CSharp_UserAuthenticator_LogInWithToken__SWIG_0", "CSharp_UserAuthenticator_LogInWithToken__SWIG_1",
          "CSharp_UserAuthenticator_LogOut", "CSharp_UserAuthenticator_CreateNewUser",
          "CSharp_UserAuthenticator_ResetPassword", "CSharp_UserAuthenticator_UpdatePassword",
          "CSharp_UserAuthenticator_SetLoginStatusBarCallback", "CSharp_UserAuthenticator_SetAdminID",
          "CSharp_UserAuthenticator_IsLoggedIn", "CSharp_UserAuthenticator_GetUserToken",
          "CSharp_UserAuthenticator_GetEmail", "CSharp_UserAuthenticator_GetFirstName",
          "CSharp_UserAuthenticator_GetLastName", "CSharp_UserAuthenticator_GetAdminID",
          "CSharp_UserAuthenticator_GetAwsTokenID", "CSharp_UserAuthenticator_GetAwsRoleID",
          "CSharp_UserAuthenticator_GetAwsTokenSecret_DYDB_S3", "CSharp_UserAuthenticator_GetAwsRoleID_DYDB_S3",
          "CSharp_new_UserAuthenticator_LoginFields", "CSharp_delete_UserAuthenticator_LoginFields",
          "CSharp_UserAuthenticator_LoginFields_email_set", "CSharp_UserAuthenticator_LoginFields_rememberMe_get",
          "CSharp_new_UserAuthenticator_NewUserFields", "CSharp_UserAuthenticator_NewUserFields_password_set",
          "CSharp_new_UserAuthenticator_UpdatePasswordFields",
          "CSharp_UserAuthenticator_UpdatePasswordFields_newPassword_get",
          "CSharp_new_UserAuthenticator_AWSCredentials", "CSharp_UserAuthenticator_AWSCredentials_awsRoleID_get",
          "CSharp_new_UserAuthenticator_UserCredentials", "CSharp_UserAuthenticator_UserCredentials_adminID_set",
          "CSharp_UserAuthenticator_UserCredentials_ec2_ssm_creds_get", "CSharp_Core_GetUserAuthenticator"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_UserAuthenticator_IsExpired", "CSharp_UserAuthenticator_WriteCredentials",
                             "CSharp_UserAuthenticator_kCredentialsFile_get"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    ZvTest::TempDir state;
    ZvTest::ScopedEnvironmentVariable programData("XDG_STATE_HOME", state.Path().string());
    auto create = Find<void* (*)()>("CSharp_new_UserAuthenticator");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_UserAuthenticator");
    auto logIn = Find<int (*)(void*, void*)>("CSharp_UserAuthenticator_LogIn");
    auto createUser = Find<int (*)(void*)>("CSharp_UserAuthenticator_CreateNewUser");
    auto update = Find<int (*)(void*, void*)>("CSharp_UserAuthenticator_UpdatePassword");
    void* authenticator = create();
    EXPECT_EQ(logIn(authenticator, nullptr), 0);
    EXPECT_EQ(createUser(nullptr), 0);
    EXPECT_EQ(update(authenticator, nullptr), 0);
    ASSERT_EQ(s_errors.arguments.size(), 3u);
    EXPECT_EQ(s_errors.arguments[0], "UserAuthenticator::LoginFields const & type is null");
    EXPECT_EQ(s_errors.arguments[1], "UserAuthenticator::NewUserFields const & type is null");
    EXPECT_EQ(s_errors.arguments[2], "UserAuthenticator::UpdatePasswordFields const & type is null");
    destroy(authenticator);
}

// The room service's client as the host drives it: the operations, the record and
// the two lists are exported, the engine's own seams are not, and a missing room is
// refused through the argument callback before anything is sent.
TEST_F(HostExports, ServerSecretaryRelayIsExportedAndRefusesAMissingRoom)
{
    for (const char* name :
         {"CSharp_new_ServerSecretaryRelay", "CSharp_delete_ServerSecretaryRelay",
          "CSharp_ServerSecretaryRelay_DeleteScheduledRoom", "CSharp_ServerSecretaryRelay_DeleteTokenPath",
          "CSharp_ServerSecretaryRelay_FindPrivateRoom", "CSharp_ServerSecretaryRelay_GetAccessCode",
          "CSharp_ServerSecretaryRelay_GetPrivateRooms", "CSharp_ServerSecretaryRelay_GetServerInfos",
          "CSharp_ServerSecretaryRelay_SchedulePrivateInstance", "CSharp_ServerSecretaryRelay_checkValidRoomHash",
          "CSharp_new_PrivateRoomInfo", "CSharp_PrivateRoomInfo_duration_get", "CSharp_PrivateRoomInfo_accessCode_set",
          "CSharp_new_ServerInfoList__SWIG_0", "CSharp_ServerInfoList_getitem", "CSharp_new_RoomInfoList__SWIG_0",
          "CSharp_RoomInfoList_size", "CSharp_Core_GetServerSecretaryRelay"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_ServerSecretaryRelay_SetRandomSource", "CSharp_ServerSecretaryRelay_SetAccountKey",
                             "CSharp_ServerSecretaryRelay_GenerateAccessCode"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    auto create = Find<void* (*)()>("CSharp_new_ServerSecretaryRelay");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_ServerSecretaryRelay");
    auto schedule = Find<unsigned (*)(void*, void*)>("CSharp_ServerSecretaryRelay_SchedulePrivateInstance");
    void* relay = create();
    EXPECT_EQ(schedule(relay, nullptr), 0u);
    ASSERT_EQ(s_errors.arguments.size(), 1u);
    EXPECT_EQ(s_errors.arguments[0], "PrivateRoomInfo const & is null");
    destroy(relay);
}

// The multiplayer client as the host drives it: the session operations and the
// senders of plain values are exported, the engine's seams are not.
TEST_F(HostExports, MultiplayerClientIsExported)
{
    for (const char* name :
         {"CSharp_new_MultiplayerClient", "CSharp_delete_MultiplayerClient", "CSharp_MultiplayerClient_Init",
          "CSharp_MultiplayerClient_Deinit", "CSharp_MultiplayerClient_Connect", "CSharp_MultiplayerClient_Disconnect",
          "CSharp_MultiplayerClient_DiscoverLocalServers", "CSharp_MultiplayerClient_GetLocalServerList",
          "CSharp_MultiplayerClient_GetState", "CSharp_MultiplayerClient_IsActiveState",
          "CSharp_MultiplayerClient_Pause", "CSharp_MultiplayerClient_Unpause", "CSharp_MultiplayerClient_Update",
          "CSharp_MultiplayerClient_GetUserId", "CSharp_MultiplayerClient_SetIsMuted",
          "CSharp_MultiplayerClient_SetIsNarrationPlaying", "CSharp_MultiplayerClient_UpdateProjectTransform",
          "CSharp_MultiplayerClient_UpdateOpenedProject", "CSharp_MultiplayerClient_UpdateIsMuted",
          "CSharp_Core_GetMultiplayerClient"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_MultiplayerClient_SetTransportFactory", "CSharp_MultiplayerClient_SetVoiceKey",
                             "CSharp_MultiplayerClient_SetClock", "CSharp_MultiplayerClient_SendRecord"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// The microphone's MP3 recorder as the host drives it through Core: starting,
// stopping and listing are exported, the scene's input and the clock seam are not.
TEST_F(HostExports, AudioRecorderIsExported)
{
    for (const char* name :
         {"CSharp_Core_GetAudioRecorder", "CSharp_new_AudioRecorder", "CSharp_delete_AudioRecorder",
          "CSharp_AudioRecorder_StartRecording", "CSharp_AudioRecorder_StopRecording",
          "CSharp_AudioRecorder_ListRecordings", "CSharp_AudioRecorder_GetState", "CSharp_AudioRecorder_IsRecording",
          "CSharp_AudioRecorder_GetRecordingListsChanged", "CSharp_AudioRecorder_SetRecordingListsChanged",
          "CSharp_AudioRecorder_GetAreMenusDirty", "CSharp_AudioRecorder_SetAreMenusDirty",
          "CSharp_AudioRecorder_GetRecordingFolder", "CSharp_AudioRecorder_GetFileName"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_AudioRecorder_EncodeSamples", "CSharp_IAudioRecorderInput_EncodeSamples",
                             "CSharp_AudioDeviceSelector_SetDefaultApiFactory"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// Image registration as the host drives it: a missing list of file names is
// refused through the argument callback before anything runs.
TEST_F(HostExports, RegistrationIsExportedAndRefusesMissingLists)
{
    for (const char* name :
         {"CSharp_new_ElastixRegistration", "CSharp_delete_ElastixRegistration",
          "CSharp_ElastixRegistration_AddImageSeries", "CSharp_ElastixRegistration_GetProgress",
          "CSharp_ElastixRegistration_WriteRegisteredFiles", "CSharp_ElastixRegistration_HasFailed"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    EXPECT_EQ(dlsym(s_library, "CSharp_ElastixRegistration_SetBackend"), nullptr);

    auto create = Find<void* (*)()>("CSharp_new_ElastixRegistration");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_ElastixRegistration");
    auto add = Find<unsigned (*)(void*, void*)>("CSharp_ElastixRegistration_AddImageSeries");
    auto write = Find<unsigned (*)(void*, void*)>("CSharp_ElastixRegistration_WriteRegisteredFiles");
    auto progress = Find<float (*)(void*)>("CSharp_ElastixRegistration_GetProgress");
    void* registration = create();
    EXPECT_EQ(add(registration, nullptr), 0u);
    EXPECT_EQ(write(registration, nullptr), 0u);
    ASSERT_EQ(s_errors.arguments.size(), 2u);
    EXPECT_EQ(s_errors.arguments[0], "std::vector< std::string > const & type is null");
    EXPECT_EQ(s_errors.arguments[1], "std::vector< std::string > const & type is null");
    EXPECT_TRUE(s_errors.exceptions.empty());
    EXPECT_EQ(progress(registration), 0.0f);
    destroy(registration);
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

    auto newLibrary = Find<void* (*)()>("CSharp_new_VolumeLibrary");
    auto deleteLibrary = Find<void (*)(void*)>("CSharp_delete_VolumeLibrary");
    auto getEntry = Find<void* (*)(void*, const char*)>("CSharp_VolumeLibrary_GetEntry");
    auto importProject = Find<unsigned (*)(void*, void*)>("CSharp_VolumeLibrary_ImportProject__SWIG_0");
    auto openSchemes = Find<void (*)(const char*)>("CSharp_RenderSchemes_OpenSchemeFile");
    auto newSchemes = Find<void* (*)()>("CSharp_new_RenderSchemes__SWIG_0");
    auto deleteSchemes = Find<void (*)(void*)>("CSharp_delete_RenderSchemes");
    auto deserialize = Find<void (*)(void*, void*)>("CSharp_RenderSchemes_Deserialize");
    auto saveSettings = Find<void (*)(void*, void*)>("CSharp_RenderSchemes_SaveShaderSettings__SWIG_1");
    auto saveCardToFile = Find<unsigned (*)(void*, const char*)>("CSharp_CardManager_SaveCardToFile");
    auto newApplication = Find<void* (*)()>("CSharp_new_zvApplication");
    auto deleteApplication = Find<void (*)(void*)>("CSharp_delete_zvApplication");
    auto openByPath = Find<unsigned (*)(void*, const char*, const char*, unsigned)>(
        "CSharp_zvApplication_OpenProjectByPath__SWIG_0");
    auto openByPathOnly = Find<unsigned (*)(void*, const char*)>("CSharp_zvApplication_OpenProjectByPath__SWIG_2");
    auto newCore = Find<void* (*)(void*, unsigned)>("CSharp_new_Core__SWIG_1");
    auto newCoreWithGraphics = Find<void* (*)(void*)>("CSharp_new_Core__SWIG_2");
    auto newDownloader = Find<void* (*)()>("CSharp_new_MolecularDownloader");
    auto deleteDownloader = Find<void (*)(void*)>("CSharp_delete_MolecularDownloader");
    auto downloadPDB = Find<unsigned (*)(void*, const char*)>("CSharp_MolecularDownloader_DownloadPDB");
    auto loadPDB = Find<unsigned (*)(void*, const char*)>("CSharp_MolecularDownloader_LoadPDB");

    void* project = newProject();
    void* origin = newVec3(0.0f, 0.0f, 0.0f);
    void* library = newLibrary();
    void* schemes = newSchemes();
    void* application = newApplication();
    void* downloader = newDownloader();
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
        {"null entry name", getEntry(library, nullptr) == nullptr, "null string"},
        {"null project path", importProject(library, nullptr) == 0, "boost::filesystem::path const & is null"},
        {"null scheme file", (openSchemes(nullptr), true), "null string"},
        {"null settings document", (deserialize(schemes, nullptr), true), "Attempt to dereference null Json::Value"},
        {"null settings project", (saveSettings(schemes, nullptr), true),
         "ProjectIO::Project & is null"},
        {"null card", saveCardToFile(nullptr, "card.zvc") == 0, "CardRecord const & is null"},
        // Refused before the application is asked, so an application that never
        // started is enough.
        {"null path to open", openByPathOnly(application, nullptr) == 0, "null string"},
        {"null attached path", openByPath(application, "/data/Stack/Stack.zvg", nullptr, 0) == 0, "null string"},
        {"null screen density", newCore(nullptr, 0) == nullptr, "Attempt to dereference null glm::ivec2"},
        {"null screen density, full form", newCoreWithGraphics(nullptr) == nullptr,
         "Attempt to dereference null glm::ivec2"},
        {"null structure identifier", downloadPDB(downloader, nullptr) == 0, "null string"},
        {"null structure path", loadPDB(downloader, nullptr) == 0, "null string"},
    };
    ASSERT_EQ(s_errors.arguments.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_TRUE(cases[i].returnedEmpty) << cases[i].what;
        EXPECT_EQ(s_errors.arguments[i], cases[i].message) << cases[i].what;
    }
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteDownloader(downloader);
    deleteApplication(application);
    deleteSchemes(schemes);
    deleteLibrary(library);
    deleteVec3(origin);
    deleteProject(project);
}

TEST_F(HostExports, HocFilesRefuseMissingArgumentsAndCallNothing)
{
    auto newStore = Find<void* (*)()>("CSharp_new_SWCManager");
    auto deleteStore = Find<void (*)(void*)>("CSharp_delete_SWCManager");
    auto ingest = Find<unsigned (*)(void*, void*, const char*, void*)>("CSharp_SWCManager_IngestHOCs");
    auto dump = Find<unsigned (*)(void*, void*, void*, const char*)>("CSharp_SWCManager_DumpHOC");
    auto newFiles = Find<void* (*)()>("CSharp_new_StringVector__SWIG_0");
    auto deleteFiles = Find<void (*)(void*)>("CSharp_delete_StringVector");
    auto newPath = Find<void* (*)(const char*)>("CSharp_new_path__SWIG_1");
    auto deletePath = Find<void (*)(void*)>("CSharp_delete_path");

    void* store = newStore();
    void* files = newFiles();
    void* path = newPath("/nonexistent/zovista/neuron.hoc");
    // Each call is refused before the frame would be read, so any address stands in for it.
    int frame = 0;
    const struct
    {
        unsigned result;
        const char* message;
    } cases[] = {
        {ingest(store, nullptr, "p", &frame), "std::vector< std::string > const & is null"},
        {ingest(store, files, nullptr, &frame), "null string"},
        {ingest(store, files, "p", nullptr), "ProjectIO::CoordinateFrame const & is null"},
        {dump(store, nullptr, &frame, "p"), "boost::filesystem::path const & is null"},
        {dump(store, path, nullptr, "p"), "ProjectIO::CoordinateFrame const & is null"},
        {dump(store, path, &frame, nullptr), "null string"},
    };
    ASSERT_EQ(s_errors.arguments.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i].result, 0u) << i;
        EXPECT_EQ(s_errors.arguments[i], cases[i].message) << i;
    }
    EXPECT_TRUE(s_errors.exceptions.empty());
    deletePath(path);
    deleteFiles(files);
    deleteStore(store);
}

TEST_F(HostExports, ProofreadingRefusesMissingVectorsAndPassesOverMissingProjects)
{
    auto newStore = Find<void* (*)()>("CSharp_new_SWCManager");
    auto deleteStore = Find<void (*)(void*)>("CSharp_delete_SWCManager");
    auto nearest = Find<void* (*)(void*, void*)>("CSharp_SWCManager_GetNearestNode");
    auto nearestId = Find<long (*)(void*)>("CSharp_NearestNode_id_get");
    auto deleteNearest = Find<void (*)(void*)>("CSharp_delete_NearestNode");
    auto undo = Find<unsigned (*)(void*, void*)>("CSharp_SWCManager_UndoLastVisit__SWIG_1");
    auto read = Find<unsigned (*)(void*, void*)>("CSharp_SWCManager_ReadJSON__SWIG_1");
    auto write = Find<void (*)(void*, void*)>("CSharp_SWCManager_WriteJSON__SWIG_1");
    auto teleport = Find<void (*)(void*, void*, void*, void*)>("CSharp_SWCManager_TeleportToNextNode");
    auto newVec3 = Find<void* (*)(float, float, float)>("CSharp_new_vec3__SWIG_1");
    auto deleteVec3 = Find<void (*)(void*)>("CSharp_delete_vec3");

    void* store = newStore();
    void* point = newVec3(1.0f, 2.0f, 3.0f);
    void* found = nearest(store, point);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(nearestId(found), -1); // no contracted graph
    deleteNearest(found);
    EXPECT_TRUE(s_errors.arguments.empty());

    // Without a project the calls do nothing; without a vector they are refused.
    EXPECT_EQ(undo(store, nullptr), 0u);
    EXPECT_EQ(read(store, nullptr), 0u);
    write(store, nullptr);
    teleport(store, nullptr, nullptr, point);
    EXPECT_TRUE(s_errors.arguments.empty());
    EXPECT_EQ(nearest(store, nullptr), nullptr);
    teleport(store, nullptr, nullptr, nullptr);
    EXPECT_EQ(s_errors.arguments, (std::vector<std::string>{"Attempt to dereference null glm::vec3",
                                                            "Attempt to dereference null glm::vec3"}));
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteVec3(point);
    deleteStore(store);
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

TEST_F(HostExports, StateRegisterGivesItsHashAndRefusesMissingRecords)
{
    auto newRegister = Find<void* (*)()>("CSharp_new_StateProcessorRegister");
    auto deleteRegister = Find<void (*)(void*)>("CSharp_delete_StateProcessorRegister");
    auto hash = Find<const char* (*)()>("CSharp_StateProcessorRegister_GetProcessorHash");
    auto processState = Find<void (*)(void*, void*, unsigned)>("CSharp_StateProcessorRegister_ProcessState");

    const std::string loaded = hash();
    ASSERT_EQ(loaded.size(), 64u);
    EXPECT_EQ(loaded.find_first_not_of("0123456789abcdef"), std::string::npos) << loaded;
    // A register the host builds fills the same state again.
    void* stateRegister = newRegister();
    ASSERT_NE(stateRegister, nullptr);
    EXPECT_EQ(hash(), loaded);

    // Refused before anything is read, so any address stands in for the other argument.
    int placeholder = 0;
    processState(&placeholder, nullptr, 0);
    processState(nullptr, &placeholder, 1);
    ASSERT_EQ(s_errors.arguments.size(), 2u);
    EXPECT_EQ(s_errors.arguments[0], "Attempt to dereference null TQ::FileHandle");
    EXPECT_EQ(s_errors.arguments[1], "Attempt to dereference null StateSync::WorldState");
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteRegister(stateRegister);
    EXPECT_EQ(hash(), loaded);
}

TEST_F(HostExports, TheHostBuildsARecordAndAppliesItToAWorldState)
{
    auto newState = Find<void* (*)()>("CSharp_new_WorldState__SWIG_0");
    auto deleteState = Find<void (*)(void*)>("CSharp_delete_WorldState");
    auto hasChanged = Find<unsigned (*)(void*)>("CSharp_WorldState_m_hasChanged_get");
    auto globalRecord = Find<void* (*)(void*)>("CSharp_WorldState_m_globalState_get");
    auto newMemoryFile = Find<void* (*)()>("CSharp_new_MemoryFileAppenable");
    auto deleteMemoryFile = Find<void (*)(void*)>("CSharp_delete_MemoryFileAppenable");
    auto asMemoryFileBase = Find<void* (*)(void*)>("CSharp_MemoryFileAppenable_SWIGSmartPtrUpcast");
    auto deleteMemoryFileBase = Find<void (*)(void*)>("CSharp_delete_MemoryFileBase");
    auto asFile = Find<void* (*)(void*)>("CSharp_MemoryFileBase_SWIGSmartPtrUpcast");
    auto deleteFile = Find<void (*)(void*)>("CSharp_delete_IFile");
    auto newPath = Find<void* (*)(const char*)>("CSharp_new_path__SWIG_1");
    auto deletePath = Find<void (*)(void*)>("CSharp_delete_path");
    auto newHandle = Find<void* (*)(void*, void*)>("CSharp_new_FileHandle");
    auto deleteHandle = Find<void (*)(void*)>("CSharp_delete_FileHandle");
    auto writeUInt = Find<unsigned (*)(void*, unsigned)>("CSharp_FileHandle_WriteUInt");
    auto writeBool = Find<unsigned (*)(void*, unsigned)>("CSharp_FileHandle_WriteBool");
    auto seek = Find<void (*)(void*, unsigned long)>("CSharp_FileHandle_Seek");
    auto tell = Find<unsigned long (*)(void*)>("CSharp_FileHandle_Tell");
    auto readBool = Find<unsigned (*)(void*, unsigned*)>("CSharp_FileHandle_ReadBool");
    auto processState = Find<void (*)(void*, void*, unsigned)>("CSharp_StateProcessorRegister_ProcessState");

    void* state = newState();
    void* memoryFile = newMemoryFile();
    void* memoryFileBase = asMemoryFileBase(memoryFile);
    void* file = asFile(memoryFileBase);
    void* path = newPath("");
    void* record = newHandle(file, path);
    ASSERT_NE(record, nullptr);
    // The room switched off: item 224 and its bool.
    EXPECT_TRUE(writeUInt(record, 224));
    EXPECT_TRUE(writeBool(record, 0));
    seek(record, 0);
    EXPECT_FALSE(hasChanged(state));
    processState(state, record, 0);
    EXPECT_EQ(tell(record), 5u);
    EXPECT_TRUE(hasChanged(state));
    void* fixedRecord = globalRecord(state);
    seek(fixedRecord, 7365);
    unsigned roomOn = 1;
    EXPECT_TRUE(readBool(fixedRecord, &roomOn));
    EXPECT_EQ(roomOn, 0u);

    // A handle is only ever made over a file.
    EXPECT_EQ(newHandle(nullptr, path), nullptr);
    ASSERT_EQ(s_errors.arguments.size(), 1u);
    EXPECT_EQ(s_errors.arguments[0], "Attempt to dereference null TQ::IFile");
    EXPECT_TRUE(s_errors.exceptions.empty());

    deleteHandle(record);
    deletePath(path);
    deleteFile(file);
    deleteMemoryFileBase(memoryFileBase);
    deleteMemoryFile(memoryFile);
    deleteState(state);
}

TEST_F(HostExports, HostSurfaceExportsCarryTheHostNames)
{
    const char* names[] = {
        // The octree driver.
        "CSharp_new_OctreeDriver", "CSharp_delete_OctreeDriver", "CSharp_OctreeDriver_Init",
        "CSharp_OctreeDriver_GetNodeByID", "CSharp_OctreeDriver_GetValueAtPosition", "CSharp_OctreeDriver_Update",
        "CSharp_OctreeDriver_SetFrame", "CSharp_OctreeDriver_SetResolutionMode", "CSharp_OctreeDriver_GetResolutionMode",
        "CSharp_OctreeDriver_GetIsLevelFixed", "CSharp_OctreeDriver_GetFixedLevel", "CSharp_OctreeDriver_UpdateFixedLevel",
        "CSharp_OctreeDriver_GetMaxFixedLevel", "CSharp_OctreeDriver_UpdateMaxFixedLevelByRoi",
        "CSharp_OctreeDriver_SetForceHighRes", "CSharp_OctreeDriver_SetRoi", "CSharp_OctreeDriver_SetFakeHeadPosition",
        "CSharp_OctreeDriver_SetUseFakeHeadPosition", "CSharp_OctreeDriver_SetUseHeadClipping",
        "CSharp_OctreeDriver_GetCountOfMissingBlock", "CSharp_OctreeDriver_CanKeyFramingProceed",
        "CSharp_OctreeDriver_ClearCache", "CSharp_OctreeDriver_ReduceCacheByIDs",
        "CSharp_OctreeDriver_GetMaxCachedBlockCount", "CSharp_OctreeDriver_Draw", "CSharp_OctreeDriver_OnDrawFinish",
        "CSharp_OctreeDriver_GetUseHeadClipping", "CSharp_OctreeDriver_GetCutPlaneCount",
        "CSharp_OctreeDriver_GetCutPlaneList", "CSharp_OctreeDriver_GetCutplaneIndex",
        "CSharp_OctreeDriver_SelectCutplaneIndex", "CSharp_OctreeDriver_NextCutplane",
        "CSharp_OctreeDriver_PreviousCutplane", "CSharp_OctreeDriver_SetCutPlaneObject__SWIG_0",
        "CSharp_OctreeDriver_SetCutPlaneObject__SWIG_1", "CSharp_OctreeDriver_RemoveCutplane",
        "CSharp_OctreeDriver_ResetCutplane__SWIG_0", "CSharp_OctreeDriver_ResetCutplane__SWIG_1",
        "CSharp_OctreeDriver_RenderSlice", "CSharp_OctreeDriver_RenderOrthogonalPatches",
        "CSharp_OctreeDriver_EnableOrthogonalPatches", "CSharp_OctreeDriver_SetOrthogonalPatches",
        "CSharp_OctreeDriver_GetIsOrthogonalPatchesEnabled",
        "CSharp_new_UInt64Set__SWIG_0", "CSharp_UInt64Set_Add", "CSharp_delete_UInt64Set",
        // The octree driver's mask octree file.
        "CSharp_OctreeDriver_InitMaskOctreeFile", "CSharp_OctreeDriver_AppendMaskBlock",
        "CSharp_OctreeDriver_AppendMaskOctreeIndex", "CSharp_OctreeDriver_GetOctreeBlockOffsetByID",
        "CSharp_OctreeDriver_GetMaskOctreePath", "CSharp_OctreeDriver_SetIsSavingMaskBlock",
        "CSharp_OctreeDriver_GetIsSavingMaskBlock",
        // The octree driver's mask pyramid.
        "CSharp_OctreeDriver_GetMaskBlockFromFile", "CSharp_OctreeDriver_UpSampleMaskBlocks",
        "CSharp_OctreeDriver_DownSampleMaskBlocks", "CSharp_OctreeDriver_SaveUpdatedMaskBlocks",
        "CSharp_OctreeDriver_GetNextMaskBlockToSave", "CSharp_OctreeDriver_ResetMaskRasterUpdated",
        "CSharp_OctreeDriver_GetNextUnusedMaskID", "CSharp_OctreeDriver_GetMaskIDCount",
        "CSharp_OctreeDriver_GetMaskedTags", "CSharp_OctreeDriver_GetMaskedVolumeByID",
        "CSharp_OctreeDriver_ResetMaskedVolume", "CSharp_OctreeDriver_SetMaskID",
        "CSharp_OctreeDriver_GetMaskOctreeVoxelGrid", "CSharp_OctreeDriver_ToggleMaskPreviewMode",
        "CSharp_OctreeDriver_GetIsMaskPreviewEnabled", "CSharp_OctreeDriver_ClearMaskNodes__SWIG_0",
        "CSharp_OctreeDriver_ClearMaskNodes__SWIG_1",
        // Mask painting and the renderer's mask side.
        "CSharp_OctreeDriver_PushCutPlanesToRenderer", "CSharp_new_DenseVoxelRenderer",
        "CSharp_delete_DenseVoxelRenderer", "CSharp_DenseVoxelRenderer_Init", "CSharp_DenseVoxelRenderer_SetPaintBrush",
        "CSharp_DenseVoxelRenderer_SetCubeRotation", "CSharp_DenseVoxelRenderer_SetProbe",
        "CSharp_DenseVoxelRenderer_SetBrush", "CSharp_DenseVoxelRenderer_SetClearMaskID",
        "CSharp_DenseVoxelRenderer_SetMaskID", "CSharp_DenseVoxelRenderer_SetHoveredMaskID",
        "CSharp_DenseVoxelRenderer_GetPickedMaskID", "CSharp_DenseVoxelRenderer_GetIdPair",
        "CSharp_DenseVoxelRenderer_SetRoiBox", "CSharp_DenseVoxelRenderer_SetOverlapMaskBox",
        "CSharp_DenseVoxelRenderer_SetShowMaskLayer", "CSharp_DenseVoxelRenderer_ResetOverlapMask",
        "CSharp_DenseVoxelRenderer_GetOverlapMaskSize", "CSharp_DenseVoxelRenderer_GetOverlapMaskRaster",
        "CSharp_DenseVoxelRenderer_GetMaskDilationState", "CSharp_DenseVoxelRenderer_StartMaskDilation",
        "CSharp_DenseVoxelRenderer_StopMaskDilation", "CSharp_DenseVoxelRenderer_HasMaskStrokes",
        // Files by location kind.
        "CSharp_FileSystem_AddArchive", "CSharp_FileSystem_AddResourcesSearchPath", "CSharp_FileSystem_OpenFile__SWIG_0",
        "CSharp_FileSystem_OpenFile__SWIG_3", "CSharp_FileSystem_OpenFileAuto__SWIG_0", "CSharp_FileSystem_GetAbsolutePath",
        "CSharp_FileSystem_IsFile__SWIG_0", "CSharp_FileSystem_IsDirectory__SWIG_0", "CSharp_FileSystem_IsNonEmptyFile__SWIG_0",
        "CSharp_FileSystem_IsLocal__SWIG_0", "CSharp_FileSystem_GetFileList__SWIG_0", "CSharp_FileSystem_Copy__SWIG_0",
        "CSharp_FileSystem_Delete", "CSharp_FileSystem_Rename", "CSharp_FileSystem_MkDir", "CSharp_FileSystem_GetTimes",
        "CSharp_FileSystem_GrantAllUsersFilePermission", "CSharp_FileSystem_DumpSystemPaths",
        "CSharp_FileSystem_GenDateTimeSecStr", "CSharp_FileSystem_GetNativePathString",
        "CSharp_FileSystem_GetNativeParentPathString", "CSharp_FileSystem_GetPathFromBytes",
        // Digests.
        "CSharp_new_SHA256", "CSharp_delete_SHA256", "CSharp_SHA256_init", "CSharp_SHA256_update", "CSharp_SHA256_final",
        "CSharp_sha256__SWIG_0", "CSharp_sha256__SWIG_1", "CSharp_sha256__SWIG_2",
        // DICOM file summaries and decoded planes.
        "CSharp_new_DICOMFileInfo__SWIG_0", "CSharp_new_DICOMFileInfo__SWIG_1", "CSharp_delete_DICOMFileInfo",
        "CSharp_DICOMFileInfo_GetDataSize", "CSharp_DICOMFileInfo_GetOffsetToData", "CSharp_DICOMFileInfo_SetOffsetToData",
        "CSharp_DICOMFileInfo_GetData__SWIG_0", "CSharp_DICOMFileInfo_GetData__SWIG_1", "CSharp_DICOMFileInfo_GetJ2kData",
        "CSharp_DICOMFileInfo_m_fvPatientPosition_set", "CSharp_DICOMFileInfo_m_ivSize_get",
        "CSharp_DICOMFileInfo_m_strSeriesDesc_set", "CSharp_DICOMFileInfo_m_iDataSize_get",
        "CSharp_new_DICOMReader_Description", "CSharp_delete_DICOMReader_Description",
        "CSharp_DICOMReader_Description_m_pData_get", "CSharp_DICOMReader_Description_m_windowCenter_set",
        // Sealing.
        "CSharp_GenerateKey", "CSharp_Sign__SWIG_0", "CSharp_Sign__SWIG_1", "CSharp_SignWithCustomKey",
        "CSharp_IsProjectSigned", "CSharp_IsCustomKeyFileValid",
        // Coordinate frames.
        "CSharp_new_CoordinateFrame__SWIG_0", "CSharp_new_CoordinateFrame__SWIG_1", "CSharp_delete_CoordinateFrame",
        "CSharp_CoordinateFrame_SetOrigin", "CSharp_CoordinateFrame_SetUnits", "CSharp_CoordinateFrame_ToCustomFrame__SWIG_0",
        "CSharp_CoordinateFrame_ToCustomFrame__SWIG_1", "CSharp_CoordinateFrame_FromCustomFrame__SWIG_0",
        "CSharp_CoordinateFrame_FromCustomFrame__SWIG_1", "CSharp_Project_SetCoordinateFrame",
        // Conversion tables, live projects and the RAM budget.
        "CSharp_FillTable__SWIG_0", "CSharp_new_BrickTable__SWIG_0", "CSharp_delete_BrickTable",
        "CSharp_new_LiveProjectBuilder", "CSharp_delete_LiveProjectBuilder", "CSharp_LiveProjectBuilder_Update",
        "CSharp_LiveProjectBuilder_AddDataFrame", "CSharp_LiveProjectBuilder_GetLastFrameSeconds",
        "CSharp_new_LiveProjectBuilder_DataFrame", "CSharp_delete_LiveProjectBuilder_DataFrame",
        "CSharp_LiveProjectBuilder_DataFrame_timepointIndex_get", "CSharp_LiveProjectBuilder_DataFrame_timepointIndex_set",
        "CSharp_LiveProjectBuilder_DataFrame_channels_set", "CSharp_LiveProjectBuilder_DataFrame_dataSize_set",
        "CSharp_LiveProjectBuilder_DataFrame_transformation_get",
        "CSharp_LiveProjectBuilder_DataFrame_transformation_set", "CSharp_LiveProjectBuilder_DataFrame_data_set",
        "CSharp_LiveProjectBuilder_DataFrame_dataByteSize_set",
        "CSharp_IMemoryReserverImpl_Reserve", "CSharp_IMemoryReserverImpl_SetLimit", "CSharp_IMemoryReserverImpl_Release",
        "CSharp_IMemoryReserverImpl_GetLimit", "CSharp_IMemoryReserverImpl_GetUsed", "CSharp_delete_IMemoryReserverImpl",
        "CSharp_new_MemoryReservation", "CSharp_MemoryReservation_MakeAReservation", "CSharp_MemoryReservation_SplitOff",
        "CSharp_delete_MemoryReservation", "CSharp_Project_GetReserver",
    };
    for (const char* name : names)
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
}

TEST_F(HostExports, TheMaskFileOperationsOfAnUnboundDriverTouchNoFile)
{
    auto newDriver = Find<void* (*)()>("CSharp_new_OctreeDriver");
    auto deleteDriver = Find<void (*)(void*)>("CSharp_delete_OctreeDriver");
    auto initFile = Find<void (*)(void*)>("CSharp_OctreeDriver_InitMaskOctreeFile");
    auto append = Find<void (*)(void*, int)>("CSharp_OctreeDriver_AppendMaskBlock");
    auto appendIndex = Find<unsigned (*)(void*, unsigned)>("CSharp_OctreeDriver_AppendMaskOctreeIndex");
    auto offsetById = Find<uint64_t (*)(void*, int)>("CSharp_OctreeDriver_GetOctreeBlockOffsetByID");
    auto setSaving = Find<void (*)(void*, unsigned)>("CSharp_OctreeDriver_SetIsSavingMaskBlock");
    auto getSaving = Find<unsigned (*)(void*)>("CSharp_OctreeDriver_GetIsSavingMaskBlock");

    void* driver = newDriver();
    ASSERT_NE(driver, nullptr);
    initFile(driver);
    append(driver, 3);
    EXPECT_EQ(appendIndex(driver, 1), 0u);
    EXPECT_EQ(offsetById(driver, 3), 0u);
    setSaving(driver, 1);
    EXPECT_EQ(getSaving(driver), 1u);
    deleteDriver(driver);
    EXPECT_TRUE(s_errors.exceptions.empty());
    EXPECT_TRUE(s_errors.arguments.empty());
}

TEST_F(HostExports, OctreeDriverRefusesMissingArgumentsAndCallsNothing)
{
    auto newDriver = Find<void* (*)()>("CSharp_new_OctreeDriver");
    auto deleteDriver = Find<void (*)(void*)>("CSharp_delete_OctreeDriver");
    auto init = Find<unsigned (*)(void*, void*, void*, void*, void*, void*, unsigned)>("CSharp_OctreeDriver_Init");
    auto valueAt = Find<int (*)(void*, int, int, void*)>("CSharp_OctreeDriver_GetValueAtPosition");
    auto setRoi = Find<void (*)(void*, void*, void*)>("CSharp_OctreeDriver_SetRoi");
    auto setFakeHead = Find<void (*)(void*, void*)>("CSharp_OctreeDriver_SetFakeHeadPosition");
    auto maxLevelByRoi = Find<void (*)(void*, void*, void*)>("CSharp_OctreeDriver_UpdateMaxFixedLevelByRoi");
    auto reduce = Find<void (*)(void*, void*)>("CSharp_OctreeDriver_ReduceCacheByIDs");
    auto upSample = Find<void (*)(void*, void*)>("CSharp_OctreeDriver_UpSampleMaskBlocks");
    auto downSample = Find<void (*)(void*, void*)>("CSharp_OctreeDriver_DownSampleMaskBlocks");
    auto nodeById = Find<void* (*)(void*, int)>("CSharp_OctreeDriver_GetNodeByID");
    auto newVec3 = Find<void* (*)(float, float, float)>("CSharp_new_vec3__SWIG_1");
    auto deleteVec3 = Find<void (*)(void*)>("CSharp_delete_vec3");

    void* driver = newDriver();
    ASSERT_NE(driver, nullptr);
    void* position = newVec3(1.0f, 2.0f, 3.0f);
    const struct
    {
        const char* what;
        bool returnedEmpty;
        const char* message;
    } cases[] = {
        {"Init without a project", init(driver, nullptr, nullptr, nullptr, nullptr, nullptr, 0) == 0,
         "Attempt to dereference null ProjectIO::Project"},
        {"value without a position", valueAt(driver, 0, 0, nullptr) == 0, "Attempt to dereference null glm::vec3"},
        {"region without a minimum", (setRoi(driver, nullptr, position), true), "Attempt to dereference null glm::vec3"},
        {"region without a maximum", (setRoi(driver, position, nullptr), true), "Attempt to dereference null glm::vec3"},
        {"fake head without a position", (setFakeHead(driver, nullptr), true), "glm::vec3 const & type is null"},
        {"fixed level without a minimum", (maxLevelByRoi(driver, nullptr, position), true),
         "glm::vec3 const & type is null"},
        {"fixed level without a maximum", (maxLevelByRoi(driver, position, nullptr), true),
         "glm::vec3 const & type is null"},
        {"cache without a set", (reduce(driver, nullptr), true), "std::set< uint64_t > const & type is null"},
        {"up-sampling without ids", (upSample(driver, nullptr), true), "std::vector< int > const & type is null"},
        {"down-sampling without ids", (downSample(driver, nullptr), true),
         "std::unordered_set< int > const & type is null"},
    };
    ASSERT_EQ(s_errors.arguments.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_TRUE(cases[i].returnedEmpty) << cases[i].what;
        EXPECT_EQ(s_errors.arguments[i], cases[i].message) << cases[i].what;
    }
    EXPECT_TRUE(s_errors.exceptions.empty());

    // A node outside the tree (here: no tree at all) is an error for the host, not a read past the table.
    EXPECT_EQ(nodeById(driver, 0), nullptr);
    EXPECT_EQ(nodeById(driver, -1), nullptr);
    ASSERT_EQ(s_errors.exceptions.size(), 2u);
    EXPECT_EQ(s_errors.exceptions[0], "OctreeDriver::GetNodeByID: no node 0");
    deleteVec3(position);
    deleteDriver(driver);
}

TEST_F(HostExports, MaskRendererRefusesMissingArgumentsAndKeepsItsState)
{
    auto newRenderer = Find<void* (*)()>("CSharp_new_DenseVoxelRenderer");
    auto deleteRenderer = Find<void (*)(void*)>("CSharp_delete_DenseVoxelRenderer");
    auto paintBrush = Find<void (*)(void*, void*, float, unsigned, int)>("CSharp_DenseVoxelRenderer_SetPaintBrush");
    auto probe = Find<void (*)(void*, void*, float, int)>("CSharp_DenseVoxelRenderer_SetProbe");
    auto cubeRotation = Find<void (*)(void*, void*)>("CSharp_DenseVoxelRenderer_SetCubeRotation");
    auto voxelSize = Find<void (*)(void*, void*)>("CSharp_DenseVoxelRenderer_SetVoxelSize");
    auto roiBox = Find<void (*)(void*, void*, void*, unsigned)>("CSharp_DenseVoxelRenderer_SetRoiBox");
    auto startDilation = Find<void (*)(void*, int, void*)>("CSharp_DenseVoxelRenderer_StartMaskDilation");
    auto dilationState = Find<int (*)(void*)>("CSharp_DenseVoxelRenderer_GetMaskDilationState");
    auto modified = Find<unsigned (*)(void*)>("CSharp_DenseVoxelRenderer_GetMaskModified");
    auto newVec3 = Find<void* (*)(float, float, float)>("CSharp_new_vec3__SWIG_1");
    auto deleteVec3 = Find<void (*)(void*)>("CSharp_delete_vec3");

    void* renderer = newRenderer();
    ASSERT_NE(renderer, nullptr);
    void* position = newVec3(1.0f, 2.0f, 3.0f);
    paintBrush(renderer, nullptr, 1.0f, 0, 0);
    probe(renderer, nullptr, 1.0f, 2);
    cubeRotation(renderer, nullptr);
    voxelSize(renderer, nullptr);
    roiBox(renderer, nullptr, position, 0);
    roiBox(renderer, position, nullptr, 0);
    startDilation(renderer, 1, nullptr);
    const std::vector<std::string> expected = {
        "glm::vec3 const & type is null", "glm::vec3 const & type is null", "glm::mat4 const & type is null",
        "glm::vec3 const & type is null", "glm::vec3 const & type is null", "glm::vec3 const & type is null",
        "glm::vec2 const & type is null"};
    EXPECT_EQ(s_errors.arguments, expected);
    EXPECT_EQ(modified(renderer), 0u) << "the refused brush changed nothing";
    EXPECT_EQ(dilationState(renderer), 0);
    deleteVec3(position);
    deleteRenderer(renderer);
}

TEST_F(HostExports, LiveBuilderRefusesMissingArgumentsAndCallsNothing)
{
    auto newBuilder = Find<void* (*)(void*, void*)>("CSharp_new_LiveProjectBuilder");
    auto addFrame = Find<void (*)(void*, void*, void*)>("CSharp_LiveProjectBuilder_AddDataFrame");

    // Refused before the builder or the frame would be read, so any address stands in for them.
    int placeholder = 0;
    EXPECT_EQ(newBuilder(nullptr, nullptr), nullptr);
    addFrame(&placeholder, nullptr, &placeholder);
    addFrame(&placeholder, &placeholder, nullptr);
    ASSERT_EQ(s_errors.arguments.size(), 3u);
    EXPECT_EQ(s_errors.arguments[0], "Attempt to dereference null ProjectIO::Project");
    EXPECT_EQ(s_errors.arguments[1], "LiveProjectBuilder::DataFrame const & is null");
    // Without the flag the host would never learn when its voxels may go.
    EXPECT_EQ(s_errors.arguments[2], "bool * is null");
    EXPECT_TRUE(s_errors.exceptions.empty());
}

// The directory description as the host drives it: a missing path is refused
// through the argument callback, a series comes back in the order of its numbers,
// and the key order the sort used is readable.
TEST_F(HostExports, DirectoryDescriptionListsASeriesInOrder)
{
    auto create = Find<void* (*)()>("CSharp_new_DirectoryDescription__SWIG_0");
    auto copy = Find<void* (*)(void*)>("CSharp_new_DirectoryDescription__SWIG_1");
    auto assign = Find<void* (*)(void*, void*)>("CSharp_DirectoryDescription_Assign");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_DirectoryDescription");
    auto inspectWithFlag = Find<void (*)(void*, const char*, unsigned)>(
        "CSharp_DirectoryDescription_InspectByReferenceFile__SWIG_0");
    auto inspect = Find<void (*)(void*, const char*)>("CSharp_DirectoryDescription_InspectByReferenceFile__SWIG_1");
    auto fileType = Find<int (*)(void*)>("CSharp_DirectoryDescription_GetFileType");
    auto fileList = Find<void* (*)(void*)>("CSharp_DirectoryDescription_GetFileList");
    auto templateText = Find<const char* (*)(void*)>("CSharp_DirectoryDescription_GetTemplateString");
    auto keyOrder = Find<void* (*)()>("CSharp_DirectoryDescription_FileKeyCombo_keyPosOrder_get");
    auto vectorSize = Find<unsigned (*)(void*)>("CSharp_StringVector_size");
    auto vectorItem = Find<const char* (*)(void*, int)>("CSharp_StringVector_getitem");
    auto deleteVector = Find<void (*)(void*)>("CSharp_delete_StringVector");
    for (const char* name : {"CSharp_DirectoryDescription_InspectForDicomSeriesByReferenceFile",
                             "CSharp_DirectoryDescription_SelectDicomFilesBySeries",
                             "CSharp_DirectoryDescription_GetKeyPosCount", "CSharp_DirectoryDescription_SetKeyPos",
                             "CSharp_DirectoryDescription_GetNumberOfKeyPositionsWithUniqueValues",
                             "CSharp_DirectoryDescription_GetOnlyReferenceFile",
                             "CSharp_DirectoryDescription_FileKeyCombo_keyPosOrder_set",
                             "CSharp_DirectoryDescription_FileKeyCombo_filename_get",
                             "CSharp_DirectoryDescription_FileKeyCombo_keyValues_get"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;

    char folder[] = "/tmp/zv-directory-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = folder;
    for (const char* name : {"img10.tif", "img8.tif", "img9.tif"})
        std::fclose(std::fopen((base + "/" + name).c_str(), "w"));

    void* description = create();
    inspectWithFlag(description, nullptr, 0);
    inspect(description, nullptr);
    ASSERT_EQ(s_errors.arguments, (std::vector<std::string>{"null string", "null string"}));
    EXPECT_EQ(fileType(description), 14);

    inspect(description, (base + "/img9.tif").c_str());
    EXPECT_EQ(fileType(description), 3);
    EXPECT_STREQ(templateText(description), "img<0>.tif");
    void* same = copy(description);
    void* other = create();
    assign(other, same);
    void* files = fileList(other);
    ASSERT_EQ(vectorSize(files), 3u);
    EXPECT_EQ(std::string(vectorItem(files, 0)), base + "/img8.tif");
    EXPECT_EQ(std::string(vectorItem(files, 2)), base + "/img10.tif");
    EXPECT_NE(keyOrder(), nullptr);
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteVector(files);
    destroy(other);
    destroy(same);
    destroy(description);
    for (const char* name : {"img10.tif", "img8.tif", "img9.tif"})
        std::remove((base + "/" + name).c_str());
    rmdir(folder);
}

// A session datagram started by the host in a buffer of its own: the tag and the
// header land in that buffer and the handle stands after them; a buffer too short
// for the header raises the write error in the host.
TEST_F(HostExports, ThePacketBodyIsStartedInTheHostsBuffer)
{
    auto repeat = Find<void* (*)(char, int)>("CSharp_CharVector_Repeat");
    auto newBuffer = [&](int size) { return repeat(0, size); };
    auto deleteBuffer = Find<void (*)(void*)>("CSharp_delete_CharVector");
    auto byteAt = Find<char (*)(void*, int)>("CSharp_CharVector_getitem");
    auto newHeader = Find<void* (*)()>("CSharp_new_UDPPacketHeader");
    auto deleteHeader = Find<void (*)(void*)>("CSharp_delete_UDPPacketHeader");
    auto setType = Find<void (*)(void*, unsigned char)>("CSharp_UDPPacketHeader_type_set");
    auto start = Find<void* (*)(void*, void*)>("CSharp_ConstructPacketBody");
    auto tell = Find<unsigned long (*)(void*)>("CSharp_FileHandle_Tell");
    auto deleteHandle = Find<void (*)(void*)>("CSharp_delete_FileHandle");

    void* header = newHeader();
    setType(header, 'd');
    void* buffer = newBuffer(1400);
    void* handle = start(buffer, header);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(tell(handle), 34u);
    EXPECT_EQ(std::string({byteAt(buffer, 0), byteAt(buffer, 1), byteAt(buffer, 2), byteAt(buffer, 3)}), "zv01");
    EXPECT_EQ(byteAt(buffer, 16), 'd');
    EXPECT_EQ(byteAt(buffer, 32), 1);
    deleteHandle(handle);

    void* shortBuffer = newBuffer(10);
    EXPECT_EQ(start(shortBuffer, header), nullptr);
    ASSERT_EQ(s_errors.exceptions.size(), 1u);
    EXPECT_EQ(s_errors.exceptions[0].rfind("IO Error. Failed on WriteUInt in TQSerialisation.h line ", 0), 0u);
    deleteBuffer(shortBuffer);
    deleteBuffer(buffer);
    deleteHeader(header);
}

// The project's ray caster reaches the host as a handle, with none of its operations.
TEST_F(HostExports, TheRayCasterIsReachedOnlyAsAHandle)
{
    EXPECT_NE(dlsym(s_library, "CSharp_BaseProject_GetRayCaster"), nullptr);
    for (const char* name : {"CSharp_new_RayCaster", "CSharp_RayCaster_SaveSite", "CSharp_RayCaster_CastRays"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// The project hands its measurement store to the host, whose operations stay inside.
TEST_F(HostExports, TheMeasurementStoreIsReachedOnlyAsAHandle)
{
    EXPECT_NE(dlsym(s_library, "CSharp_BaseProject_GetMeasuringToolManager"), nullptr);
    for (const char* name : {"CSharp_new_MeasuringToolManager", "CSharp_MeasuringToolManager_InjectDB",
                             "CSharp_MeasuringToolManager_AddMeasurement", "CSharp_MeasuringToolManager_Update"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// The project hands its label store to the host, whose operations stay inside.
TEST_F(HostExports, TheLabelStoreIsReachedOnlyAsAHandle)
{
    EXPECT_NE(dlsym(s_library, "CSharp_BaseProject_GetLabelManager"), nullptr);
    for (const char* name : {"CSharp_new_LabelManager", "CSharp_LabelManager_InjectDB", "CSharp_LabelManager_AddInstance",
                             "CSharp_LabelManager_ClearInstances"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;
}

// The PACS client as the host drives it: records and lists built field by field,
// the server list saved and read back, and missing arguments refused through the
// argument callback before anything runs.
TEST_F(HostExports, PacsServerListRoundTripsAndMissingArgumentsAreRefused)
{
    for (const char* name :
         {"CSharp_new_DICOMQuery", "CSharp_delete_DICOMQuery", "CSharp_DICOMQuery_LoadServers",
          "CSharp_DICOMQuery_SaveServers", "CSharp_DICOMQuery_Query", "CSharp_new_DicomServerInfo",
          "CSharp_delete_DicomServerInfo", "CSharp_DicomServerInfo_aeTitle_get", "CSharp_DicomServerInfo_port_set",
          "CSharp_new_DicomEntry", "CSharp_DicomEntry_studyDescription_get", "CSharp_DicomEntry_modality_set",
          "CSharp_new_DicomServerList__SWIG_0", "CSharp_new_DicomServerList__SWIG_1",
          "CSharp_new_DicomServerList__SWIG_2", "CSharp_DicomServerList_AddRange", "CSharp_DicomServerList_Repeat",
          "CSharp_DicomServerList_Reverse__SWIG_1", "CSharp_DicomServerList_getitemcopy",
          "CSharp_new_DicomEntryList__SWIG_0", "CSharp_DicomEntryList_InsertRange", "CSharp_DicomEntryList_size"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_DICOMQuery_kServerListSetting_get", "CSharp_DICOMQuery_kDimseTimeoutSetting_get",
                             "CSharp_QueryImpl"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    ZvTest::TempDir data;
    ZvTest::ScopedEnvironmentVariable userData("XDG_DATA_HOME", data.Path().string());
    auto newQuery = Find<void* (*)()>("CSharp_new_DICOMQuery");
    auto deleteQuery = Find<void (*)(void*)>("CSharp_delete_DICOMQuery");
    auto loadServers = Find<void* (*)(void*)>("CSharp_DICOMQuery_LoadServers");
    auto saveServers = Find<void (*)(void*, void*)>("CSharp_DICOMQuery_SaveServers");
    auto query = Find<void* (*)(void*, void*, void*)>("CSharp_DICOMQuery_Query");
    auto newServer = Find<void* (*)()>("CSharp_new_DicomServerInfo");
    auto deleteServer = Find<void (*)(void*)>("CSharp_delete_DicomServerInfo");
    auto setName = Find<void (*)(void*, const char*)>("CSharp_DicomServerInfo_name_set");
    auto setPort = Find<void (*)(void*, const char*)>("CSharp_DicomServerInfo_port_set");
    auto getName = Find<char* (*)(void*)>("CSharp_DicomServerInfo_name_get");
    auto getPort = Find<char* (*)(void*)>("CSharp_DicomServerInfo_port_get");
    auto newEntry = Find<void* (*)()>("CSharp_new_DicomEntry");
    auto deleteEntry = Find<void (*)(void*)>("CSharp_delete_DicomEntry");
    auto newList = Find<void* (*)()>("CSharp_new_DicomServerList__SWIG_0");
    auto deleteList = Find<void (*)(void*)>("CSharp_delete_DicomServerList");
    auto add = Find<void (*)(void*, void*)>("CSharp_DicomServerList_Add");
    auto size = Find<int (*)(void*)>("CSharp_DicomServerList_size");
    auto item = Find<void* (*)(void*, int)>("CSharp_DicomServerList_getitem");

    void* pacs = newQuery();
    void* server = newServer();
    setName(server, "Main archive");
    setPort(server, "104");
    setName(server, nullptr);
    void* servers = newList();
    add(servers, server);
    saveServers(pacs, servers);
    void* loaded = loadServers(pacs);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(size(loaded), 1);
    EXPECT_STREQ(getName(item(loaded, 0)), "Main archive");
    EXPECT_STREQ(getPort(item(loaded, 0)), "104");

    void* filter = newEntry();
    saveServers(pacs, nullptr);
    EXPECT_EQ(query(pacs, nullptr, filter), nullptr);
    EXPECT_EQ(query(pacs, server, nullptr), nullptr);
    EXPECT_EQ(s_errors.arguments,
              (std::vector<std::string>{"null string", "Attempt to dereference null std::vector< DicomServerInfo >",
                                        "Attempt to dereference null DicomServerInfo",
                                        "DicomEntry const & type is null"}));
    EXPECT_TRUE(s_errors.exceptions.empty());

    // A retrieval with a missing argument is refused before it empties any folder.
    auto load = Find<void (*)(void*, void*, const char*, const char*)>("CSharp_DICOMQuery_Load");
    s_errors.arguments.clear();
    load(pacs, nullptr, "P1", "1.2.3");
    load(pacs, server, nullptr, "1.2.3");
    load(pacs, server, "P1", nullptr);
    EXPECT_EQ(s_errors.arguments, (std::vector<std::string>{"Attempt to dereference null DicomServerInfo",
                                                            "null string", "null string"}));

    void* stillSaved = loadServers(pacs);
    EXPECT_EQ(size(stillSaved), 1);

    deleteList(stillSaved);
    deleteEntry(filter);
    deleteList(loaded);
    deleteList(servers);
    deleteServer(server);
    deleteQuery(pacs);
}

// The script and shader-setting libraries as the host drives them: missing names are
// refused through the argument callback, and a script file that cannot be read
// reaches the exception callback with the reader's text.
TEST_F(HostExports, ScriptAndShaderSettingLibrariesAreExported)
{
    for (const char* name :
         {"CSharp_new_PythonScriptLibrary", "CSharp_delete_PythonScriptLibrary",
          "CSharp_PythonScriptLibrary_ReloadLibrary", "CSharp_PythonScriptLibrary_AddScript",
          "CSharp_PythonScriptLibrary_RemoveScript", "CSharp_PythonScriptLibrary_HasScript",
          "CSharp_PythonScriptLibrary_GetScriptNames", "CSharp_PythonScriptLibrary_IncreasePosition",
          "CSharp_PythonScriptLibrary_DecreasePosition", "CSharp_PythonScriptLibrary_GetIsDirty",
          "CSharp_PythonScriptLibrary_SetIsDirty", "CSharp_new_TeleprompterScriptLibrary",
          "CSharp_delete_TeleprompterScriptLibrary", "CSharp_TeleprompterScriptLibrary_ReloadLibrary",
          "CSharp_TeleprompterScriptLibrary_CreateScript", "CSharp_TeleprompterScriptLibrary_GetScript",
          "CSharp_TeleprompterScriptLibrary_ReplaceScriptText", "CSharp_TeleprompterScriptLibrary_RenameScript",
          "CSharp_TeleprompterScriptLibrary_RemoveScript", "CSharp_TeleprompterScriptLibrary_HasScript",
          "CSharp_TeleprompterScriptLibrary_GetScriptNames", "CSharp_TeleprompterScriptLibrary_IncreasePosition",
          "CSharp_TeleprompterScriptLibrary_DecreasePosition", "CSharp_TeleprompterScriptLibrary_GetIsDirty",
          "CSharp_TeleprompterScriptLibrary_SetIsDirty", "CSharp_new_ShaderSettingLibrary",
          "CSharp_delete_ShaderSettingLibrary", "CSharp_ShaderSettingLibrary_ReloadLibrary",
          "CSharp_ShaderSettingLibrary_AddShaderSetting", "CSharp_ShaderSettingLibrary_LoadShaderSetting",
          "CSharp_ShaderSettingLibrary_RemoveShaderSetting", "CSharp_ShaderSettingLibrary_HasShaderSetting",
          "CSharp_ShaderSettingLibrary_GetShaderSettingNames", "CSharp_ShaderSettingLibrary_IncreasePosition",
          "CSharp_ShaderSettingLibrary_DecreasePosition", "CSharp_Core_GetPythonScriptLibrary",
          "CSharp_Core_GetTeleprompterScriptLibrary", "CSharp_Core_GetShaderSettingLibrary"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;

    ZvTest::TempDir state;
    ZvTest::ScopedEnvironmentVariable programData("XDG_STATE_HOME", state.Path().string());
    auto newPython = Find<void* (*)()>("CSharp_new_PythonScriptLibrary");
    auto deletePython = Find<void (*)(void*)>("CSharp_delete_PythonScriptLibrary");
    auto addScript = Find<unsigned (*)(void*, const char*, const char*)>("CSharp_PythonScriptLibrary_AddScript");
    auto newTeleprompter = Find<void* (*)()>("CSharp_new_TeleprompterScriptLibrary");
    auto deleteTeleprompter = Find<void (*)(void*)>("CSharp_delete_TeleprompterScriptLibrary");
    auto reload = Find<void (*)(void*)>("CSharp_TeleprompterScriptLibrary_ReloadLibrary");
    auto createScript =
        Find<unsigned (*)(void*, const char*, const char*)>("CSharp_TeleprompterScriptLibrary_CreateScript");
    auto getScript = Find<const char* (*)(void*, const char*)>("CSharp_TeleprompterScriptLibrary_GetScript");
    auto newShaders = Find<void* (*)()>("CSharp_new_ShaderSettingLibrary");
    auto deleteShaders = Find<void (*)(void*)>("CSharp_delete_ShaderSettingLibrary");
    auto addSetting = Find<unsigned (*)(void*, const char*, void*)>("CSharp_ShaderSettingLibrary_AddShaderSetting");

    void* python = newPython();
    void* teleprompter = newTeleprompter();
    void* shaders = newShaders();
    reload(teleprompter);
    EXPECT_EQ(addScript(python, nullptr, "p"), 0u);
    EXPECT_EQ(addSetting(shaders, "look", nullptr), 0u);
    EXPECT_EQ(s_errors.arguments, (std::vector<std::string>{"null string", "ProjectIO::Project & type is null"}));
    EXPECT_TRUE(s_errors.exceptions.empty());

    EXPECT_EQ(createScript(teleprompter, "intro", nullptr), 0u) << "a missing text is refused, not read";
    ASSERT_EQ(createScript(teleprompter, "intro", "Hello"), 1u);
    EXPECT_STREQ(getScript(teleprompter, "intro"), "Hello");
    getScript(teleprompter, "missing");
    ASSERT_EQ(s_errors.exceptions.size(), 1u);
    EXPECT_EQ(s_errors.exceptions[0], "IO Error. Failed on ReadInt in TQSerialisation.h line 191");

    deleteShaders(shaders);
    deleteTeleprompter(teleprompter);
    deletePython(python);
}

// The virtual display as the host drives it: reached through Core, its set-up and
// targets kept inside, and a missing hit, controller or vector refused before the
// display is asked.
TEST_F(HostExports, TheVirtualDisplayRefusesMissingArguments)
{
    for (const char* name :
         {"CSharp_Core_GetVirtualDisplay", "CSharp_new_VirtualDisplay", "CSharp_delete_VirtualDisplay",
          "CSharp_VirtualDisplay_IsViewVisible", "CSharp_VirtualDisplay_SetViewVisible",
          "CSharp_VirtualDisplay_CursorDown", "CSharp_VirtualDisplay_CursorUp", "CSharp_VirtualDisplay_CursorMove",
          "CSharp_VirtualDisplay_CursorScroll", "CSharp_VirtualDisplay_GetMask", "CSharp_VirtualDisplay_SetControllers",
          "CSharp_VirtualDisplay_SetPromptHeight", "CSharp_VirtualDisplay_ChangeWristMenuWidthHeight",
          "CSharp_new_MenuViewIntersection", "CSharp_MenuViewIntersection_distance_get"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_VirtualDisplay_Init", "CSharp_VirtualDisplay_SetClock",
                             "CSharp_VirtualDisplay_SetToolListDropdownReset", "CSharp_VirtualDisplay_GetFrameBuffer"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    auto create = Find<void* (*)()>("CSharp_new_VirtualDisplay");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_VirtualDisplay");
    auto cursorDown = Find<void (*)(void*, void*)>("CSharp_VirtualDisplay_CursorDown");
    auto scroll = Find<void (*)(void*, void*, float)>("CSharp_VirtualDisplay_CursorScroll");
    auto byController = Find<void* (*)(void*, void*, unsigned)>("CSharp_VirtualDisplay_GetIntersection__SWIG_0");
    auto byRay = Find<void* (*)(void*, void*, void*, int, unsigned, unsigned)>(
        "CSharp_VirtualDisplay_GetIntersection__SWIG_2");
    auto getMask = Find<int (*)(int)>("CSharp_VirtualDisplay_GetMask");
    void* display = create();
    cursorDown(display, nullptr);
    scroll(display, nullptr, 1.0f);
    EXPECT_EQ(byController(display, nullptr, 1), nullptr);
    float origin[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(byRay(display, origin, nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(byRay(display, nullptr, origin, 0, 1, 0), nullptr);
    ASSERT_EQ(s_errors.arguments.size(), 5u);
    EXPECT_EQ(s_errors.arguments[0], "Attempt to dereference null MenuViewIntersection");
    EXPECT_EQ(s_errors.arguments[1], "Attempt to dereference null MenuViewIntersection");
    EXPECT_EQ(s_errors.arguments[2], "Attempt to dereference null TQ::VR::IControllerPtr");
    EXPECT_EQ(s_errors.arguments[3], "Attempt to dereference null glm::vec3");
    EXPECT_EQ(s_errors.arguments[4], "Attempt to dereference null glm::vec3");
    EXPECT_EQ(getMask(9), 32);
    destroy(display);
}

TEST_F(HostExports, AnalysisRequestsCrossToAFreshDriver)
{
    auto create = Find<void* (*)()>("CSharp_new_OctreeDriver");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_OctreeDriver");
    auto request = Find<void (*)(void*, unsigned, int, unsigned)>("CSharp_OctreeDriver_SetCreateHistogram__SWIG_0");
    auto ready = Find<unsigned (*)(void*)>("CSharp_OctreeDriver_GetIsHistogramReady");
    auto porosity = Find<float (*)(void*)>("CSharp_OctreeDriver_GetPorosity");
    auto setColoc = Find<void (*)(void*, unsigned)>("CSharp_OctreeDriver_SetCalculateColoc");
    auto getColoc = Find<unsigned (*)(void*)>("CSharp_OctreeDriver_GetCalculateColoc");
    auto fractions = Find<void (*)(void*, void*)>("CSharp_OctreeDriver_SetAutoWindowSaturatedPercentage");
    for (const char* name :
         {"CSharp_OctreeDriver_SetCreateHistogram__SWIG_1", "CSharp_OctreeDriver_SetCreateHistogram__SWIG_2",
          "CSharp_OctreeDriver_ResetHistogram", "CSharp_OctreeDriver_GetHistogram",
          "CSharp_OctreeDriver_SetIsHistogramReady", "CSharp_OctreeDriver_GetAverageIntensities",
          "CSharp_OctreeDriver_GetIntensityList", "CSharp_OctreeDriver_GetIsIntensityListReady",
          "CSharp_OctreeDriver_SetIsIntensityListReady", "CSharp_OctreeDriver_GetIsColocReady",
          "CSharp_OctreeDriver_SetIsColocReady", "CSharp_OctreeDriver_GetColocCoeff",
          "CSharp_OctreeDriver_SetCountVolume", "CSharp_OctreeDriver_SetGetIntenVsDis",
          "CSharp_OctreeDriver_GetGetIntenVsDis", "CSharp_OctreeDriver_SetCullMask",
          "CSharp_OctreeDriver_GetColorMatrix"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;

    void* driver = create();
    request(driver, 1, 0, 0);
    EXPECT_EQ(ready(driver), 0u);
    EXPECT_EQ(porosity(driver), 0.0f);
    setColoc(driver, 1);
    EXPECT_EQ(getColoc(driver), 1u);
    fractions(driver, nullptr);
    ASSERT_EQ(s_errors.arguments.size(), 1u);
    EXPECT_EQ(s_errors.arguments[0], "glm::vec2 const & type is null");
    destroy(driver);
}

// The structure manager as the host builds it (without a Core here) or reaches a
// project's; a missing atom is refused before the manager is asked.
TEST_F(HostExports, TheStructureManagerIsExportedAndRefusesAMissingAtom)
{
    ZvTest::TempDir dir;
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (dir / "data").string());
    for (const char* name : {"CSharp_BaseProject_GetPDBManager", "CSharp_PDBManager_InjectDB",
                             "CSharp_PDBManager_Update", "CSharp_PDBManager_UpdateSynchronous",
                             "CSharp_PDBManager_SetTransform", "CSharp_new_Atom"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    auto newManager = Find<void* (*)(void*)>("CSharp_new_PDBManager");
    auto deleteManager = Find<void (*)(void*)>("CSharp_delete_PDBManager");
    auto hasPDBs = Find<unsigned (*)(void*)>("CSharp_PDBManager_HasPDBs");
    auto getColour = Find<void* (*)(void*, void*)>("CSharp_PDBManager_GetAtomColor");

    void* manager = newManager(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(hasPDBs(manager), 0u);
    EXPECT_EQ(getColour(manager, nullptr), nullptr);
    EXPECT_EQ(s_errors.arguments, std::vector<std::string>{"Atom const & type is null"});
    EXPECT_TRUE(s_errors.exceptions.empty());
    deleteManager(manager);
}

// Learning modules as the host uses them: it builds a question, loads a lesson file
// and runs a module on a runner of its own, then reads the results. Without a Core
// the exercises show nothing.
TEST_F(HostExports, TheHostBuildsLoadsAndRunsLearningModules)
{
    for (const char* name :
         {"CSharp_new_LearningModule__SWIG_0", "CSharp_new_LearningModule__SWIG_1", "CSharp_LearningModule_AddExercise",
          "CSharp_LearningModule_GetExercises", "CSharp_LearningModule_GetName", "CSharp_LearningModule_version_get",
          "CSharp_new_LearningModule_ExerciseInfo", "CSharp_LearningModule_ExerciseInfo_type_get",
          "CSharp_LearningModule_ExerciseInfo_exercise_get", "CSharp_new_LearningModuleList__SWIG_0",
          "CSharp_IExercise_GetPrompt", "CSharp_IExercise_GetExplanation", "CSharp_IExercise_GetResults",
          "CSharp_IExercise_GetIsStarted", "CSharp_IExercise_ElapseTime", "CSharp_IExercise_Reset",
          "CSharp_IExercise_RequiresVR", "CSharp_IExercise_Results_elapsedTimeSeconds_get",
          "CSharp_IExercise_Results_possiblePoints_get", "CSharp_IExercise_Results_correctAnswer_get",
          "CSharp_new_MultipleChoiceExercise__SWIG_0", "CSharp_new_MultipleChoiceExercise__SWIG_1",
          "CSharp_MultipleChoiceExercise_GetOptions", "CSharp_MultipleChoiceExercise_GetAnswer",
          "CSharp_k_learningModuleVersion_get", "CSharp_k_mutipleChoiceExerciseVersion_get",
          "CSharp_new_LearningModuleLoader", "CSharp_LearningModuleLoader_LoadFromXML",
          "CSharp_LearningModuleLoader_GetErrorMessage", "CSharp_new_LearningModuleState",
          "CSharp_LearningModuleState_RunLearningModule", "CSharp_LearningModuleState_Update",
          "CSharp_LearningModuleState_Stop", "CSharp_LearningModuleState_IsRunning",
          "CSharp_LearningModuleState_GetCurrentLearningModule",
          "CSharp_LearningModuleState_GetCurrentExerciseAsMultipleChoiceExercise", "CSharp_Core_GetLearningModuleState"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;

    auto newStrings = Find<void* (*)()>("CSharp_new_StringVector__SWIG_0");
    auto addString = Find<void (*)(void*, const char*)>("CSharp_StringVector_Add");
    auto deleteStrings = Find<void (*)(void*)>("CSharp_delete_StringVector");
    auto newQuestion = Find<void* (*)(void*, const char*, const char*, int, void*, const char*)>(
        "CSharp_new_MultipleChoiceExercise__SWIG_1");
    auto deleteQuestion = Find<void (*)(void*)>("CSharp_delete_MultipleChoiceExercise");
    auto upcast = Find<void* (*)(void*)>("CSharp_MultipleChoiceExercise_SWIGSmartPtrUpcast");
    auto deleteExercise = Find<void (*)(void*)>("CSharp_delete_IExercise");
    auto answer = Find<void (*)(void*, const char*)>("CSharp_MultipleChoiceExercise_ShowFeedback");
    auto completed = Find<unsigned (*)(void*)>("CSharp_IExercise_GetIsCompleted");
    auto results = Find<void* (*)(void*)>("CSharp_IExercise_GetResults");
    auto earned = Find<int (*)(void*)>("CSharp_IExercise_Results_earnedPoints_get");
    auto selected = Find<const char* (*)(void*)>("CSharp_IExercise_Results_selectedAnswer_get");
    auto deleteResults = Find<void (*)(void*)>("CSharp_delete_IExercise_Results");
    auto newLoader = Find<void* (*)(void*)>("CSharp_new_LearningModuleLoader");
    auto deleteLoader = Find<void (*)(void*)>("CSharp_delete_LearningModuleLoader");
    auto load = Find<void* (*)(void*, const char*)>("CSharp_LearningModuleLoader_LoadFromXML");
    auto errors = Find<const char* (*)(void*)>("CSharp_LearningModuleLoader_GetErrorMessage");
    auto listSize = Find<unsigned long (*)(void*)>("CSharp_LearningModuleList_size");
    auto listItem = Find<void* (*)(void*, int)>("CSharp_LearningModuleList_getitemcopy");
    auto deleteList = Find<void (*)(void*)>("CSharp_delete_LearningModuleList");
    auto moduleName = Find<const char* (*)(void*)>("CSharp_LearningModule_GetName");
    auto deleteModule = Find<void (*)(void*)>("CSharp_delete_LearningModule");
    auto newRunner = Find<void* (*)(void*)>("CSharp_new_LearningModuleState");
    auto deleteRunner = Find<void (*)(void*)>("CSharp_delete_LearningModuleState");
    auto run = Find<void (*)(void*, void*)>("CSharp_LearningModuleState_RunLearningModule");
    auto running = Find<unsigned (*)(void*)>("CSharp_LearningModuleState_IsRunning");
    auto currentQuestion = Find<void* (*)(void*)>("CSharp_LearningModuleState_GetCurrentExerciseAsMultipleChoiceExercise");

    // A question the host builds itself.
    void* options = newStrings();
    addString(options, "A");
    addString(options, "B");
    void* question = newQuestion(nullptr, "Q", "", 2, options, "B");
    void* asExercise = upcast(question);
    answer(question, "A");
    EXPECT_EQ(completed(asExercise), 1u);
    void* outcome = results(asExercise);
    EXPECT_EQ(earned(outcome), 0);
    EXPECT_STREQ(selected(outcome), "A");
    deleteResults(outcome);
    deleteExercise(asExercise);
    deleteQuestion(question);
    deleteStrings(options);

    // A lesson file, run on the host's own runner and answered from the desktop.
    ZvTest::TempDir dir;
    const std::string lesson = (dir / "lesson.xml").string();
    FILE* file = std::fopen(lesson.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<LearningModule name='Quiz'><MultipleChoiceExercise prompt='Q' answer='B'>"
               "<option value='A'/><option value='B'/></MultipleChoiceExercise><Step/></LearningModule>",
               file);
    std::fclose(file);
    void* loader = newLoader(nullptr);
    void* modules = load(loader, lesson.c_str());
    EXPECT_STREQ(errors(loader), "  Step is not a recognized exercise type\n");
    ASSERT_EQ(listSize(modules), 1u);
    void* module = listItem(modules, 0);
    EXPECT_STREQ(moduleName(module), "Quiz");

    void* runner = newRunner(nullptr);
    run(runner, module);
    EXPECT_EQ(running(runner), 1u);
    void* current = currentQuestion(runner);
    ASSERT_NE(current, nullptr);
    answer(current, "B");
    EXPECT_EQ(running(runner), 0u);
    deleteQuestion(current);
    EXPECT_TRUE(s_errors.exceptions.empty());
    EXPECT_TRUE(s_errors.arguments.empty());

    deleteRunner(runner);
    deleteModule(module);
    deleteList(modules);
    deleteLoader(loader);
}

// The cloud folder as the host drives it: the handler, the task record and the
// listing's map are exported, the handler's own bookkeeping is not, and missing
// arguments are refused through the argument callback before anything is queued.
TEST_F(HostExports, S3HandlerIsExportedAndRefusesMissingArguments)
{
    for (const char* name :
         {"CSharp_new_S3Handler", "CSharp_delete_S3Handler", "CSharp_S3Handler_AddDownloadTask__SWIG_0",
          "CSharp_S3Handler_AddDownloadTask__SWIG_1", "CSharp_S3Handler_AddDownloadTask__SWIG_2",
          "CSharp_S3Handler_AddUploadTask__SWIG_0", "CSharp_S3Handler_AddUploadTask__SWIG_1",
          "CSharp_S3Handler_AddUploadTask__SWIG_2", "CSharp_S3Handler_CancelTransfer",
          "CSharp_S3Handler_ClearCredentials", "CSharp_S3Handler_DeleteS3File", "CSharp_S3Handler_GetIsInProgress",
          "CSharp_S3Handler_GetUserID", "CSharp_S3Handler_GetProgress", "CSharp_S3Handler_ListFiles",
          "CSharp_S3Handler_SetCredentials", "CSharp_S3Handler_Update", "CSharp_Core_GetS3Handler",
          "CSharp_new_S3TransferTask", "CSharp_delete_S3TransferTask", "CSharp_S3TransferTask_sourcePath_get",
          "CSharp_S3TransferTask_sourcePath_set", "CSharp_S3TransferTask_destinationPath_get",
          "CSharp_S3TransferTask_destinationPath_set", "CSharp_S3TransferTask_StartTransfer_get",
          "CSharp_S3TransferTask_StartTransfer_set", "CSharp_S3TransferTask_transferStartedCallback_get",
          "CSharp_S3TransferTask_transferStartedCallback_set", "CSharp_S3TransferTask_transferCompletedCallback_get",
          "CSharp_S3TransferTask_transferCompletedCallback_set", "CSharp_S3TransferTask_transferHandle_get",
          "CSharp_S3TransferTask_transferHandle_set", "CSharp_StringToSizeMap_size"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_S3TransferTask_retries_get", "CSharp_S3Handler_UserIdFromRole"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    auto create = Find<void* (*)(void*)>("CSharp_new_S3Handler");
    auto destroy = Find<void (*)(void*)>("CSharp_delete_S3Handler");
    auto remove = Find<unsigned (*)(void*, void*)>("CSharp_S3Handler_DeleteS3File");
    auto upload = Find<void (*)(void*, void*, const char*)>("CSharp_S3Handler_AddUploadTask__SWIG_2");
    auto cancel = Find<unsigned (*)(void*, void*, void*)>("CSharp_S3Handler_CancelTransfer");
    auto inProgress = Find<unsigned (*)(void*)>("CSharp_S3Handler_GetIsInProgress");
    void* handler = create(nullptr);
    EXPECT_EQ(remove(handler, nullptr), 0u);
    upload(handler, nullptr, "u/key");
    EXPECT_EQ(cancel(handler, nullptr, nullptr), 0u);
    EXPECT_EQ(inProgress(handler), 0u);
    ASSERT_EQ(s_errors.arguments.size(), 3u);
    EXPECT_EQ(s_errors.arguments[0], "boost::filesystem::path const & is null");
    EXPECT_EQ(s_errors.arguments[1], "boost::filesystem::path const & is null");
    EXPECT_EQ(s_errors.arguments[2], "Attempt to dereference null boost::filesystem::path");
    destroy(handler);
}

// The compute handlers as the host drives them: a null text is refused through the
// argument callback and the operation gives false without a request.
TEST_F(HostExports, ComputeHandlersAreExportedAndRefuseNullTexts)
{
    for (const char* name :
         {"CSharp_new_EC2Handler", "CSharp_delete_EC2Handler", "CSharp_EC2Handler_SetCredentials",
          "CSharp_EC2Handler_ClearCredentials", "CSharp_EC2Handler_DescribeInstances", "CSharp_EC2Handler_StartInstance",
          "CSharp_EC2Handler_StopInstance", "CSharp_Core_GetEC2Handler", "CSharp_new_SSMHandler",
          "CSharp_delete_SSMHandler", "CSharp_SSMHandler_SetCredentials", "CSharp_SSMHandler_ClearCredentials",
          "CSharp_SSMHandler_SendPowerShellCommand", "CSharp_Core_GetSSMHandler",
          "CSharp_new_EC2Handler_InstanceDetails", "CSharp_delete_EC2Handler_InstanceDetails",
          "CSharp_EC2Handler_InstanceDetails_instanceID_get", "CSharp_EC2Handler_InstanceDetails_instanceID_set",
          "CSharp_EC2Handler_InstanceDetails_instanceState_get", "CSharp_EC2Handler_InstanceDetails_instanceState_set",
          "CSharp_InstanceDetailsList_Add", "CSharp_InstanceDetailsList_getitem", "CSharp_InstanceDetailsList_size",
          "CSharp_new_InstanceDetailsList__SWIG_0", "CSharp_delete_InstanceDetailsList",
          "CSharp_Core_GetCloudXRConcierge"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    // The reporter has no operations of its own for the host.
    for (const char* name : {"CSharp_new_CloudXRConcierge", "CSharp_CloudXRConcierge_SendStatus"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    auto createEc2 = Find<void* (*)(void*)>("CSharp_new_EC2Handler");
    auto destroyEc2 = Find<void (*)(void*)>("CSharp_delete_EC2Handler");
    auto start = Find<unsigned (*)(void*, const char*)>("CSharp_EC2Handler_StartInstance");
    auto stop = Find<unsigned (*)(void*, const char*)>("CSharp_EC2Handler_StopInstance");
    auto createSsm = Find<void* (*)(void*)>("CSharp_new_SSMHandler");
    auto destroySsm = Find<void (*)(void*)>("CSharp_delete_SSMHandler");
    auto command =
        Find<unsigned (*)(void*, const char*, const char*, const char*)>("CSharp_SSMHandler_SendPowerShellCommand");
    void* ec2 = createEc2(nullptr);
    void* ssm = createSsm(nullptr);
    EXPECT_EQ(start(ec2, nullptr), 0u);
    EXPECT_EQ(stop(ec2, nullptr), 0u);
    EXPECT_EQ(command(ssm, "i-1", nullptr, ""), 0u);
    ASSERT_EQ(s_errors.arguments.size(), 3u);
    for (const std::string& error : s_errors.arguments)
        EXPECT_EQ(error, "null string");
    destroySsm(ssm);
    destroyEc2(ec2);
}

// The sample-data relay and the catalogue clients as the host drives them: a null
// text or path is refused through the argument callback before anything is sent.
TEST_F(HostExports, GalleryRelayAndCatalogueClientsAreExportedAndRefuseNullArguments)
{
    for (const char* name :
         {"CSharp_new_GalleryRelay", "CSharp_delete_GalleryRelay", "CSharp_GalleryRelay_SetRoomManager",
          "CSharp_GalleryRelay_HandleUpload", "CSharp_GalleryRelay_GalleryAddress", "CSharp_Core_GetGalleryRelay",
          "CSharp_new_PresentationsDataSupplier", "CSharp_PresentationsDataSupplier_CreateEntry",
          "CSharp_PresentationsDataSupplier_DeleteEntry", "CSharp_PresentationsDataSupplier_DownloadPresentation",
          "CSharp_PresentationsDataSupplier_GetDownloadPercentage", "CSharp_PresentationsDataSupplier_GetPresentation",
          "CSharp_PresentationsDataSupplier_GetThumbnail", "CSharp_PresentationsDataSupplier_SetPublished",
          "CSharp_new_ViewDataSupplier", "CSharp_ViewDataSupplier_DownloadProject", "CSharp_ViewDataSupplier_GetViewProject",
          "CSharp_new_PresentationEntry", "CSharp_PresentationEntry_dataSizeMB_get", "CSharp_new_ViewProject",
          "CSharp_ViewProject_thumbnailData_set", "CSharp_new_ViewProjectList__SWIG_0",
          "CSharp_Core_GetPresentationsDataSupplier", "CSharp_Core_GetViewDataSupplier"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    for (const char* name : {"CSharp_GalleryRelay_BuildFormAddress", "CSharp_new_CatalogueClient"})
        EXPECT_EQ(dlsym(s_library, name), nullptr) << name;

    auto createRelay = Find<void* (*)()>("CSharp_new_GalleryRelay");
    auto destroyRelay = Find<void (*)(void*)>("CSharp_delete_GalleryRelay");
    auto upload = Find<const char* (*)(void*, const char*, const char*, const char*, unsigned, unsigned, const char*,
                                       const char*)>("CSharp_GalleryRelay_HandleUpload");
    auto createViews = Find<void* (*)()>("CSharp_new_ViewDataSupplier");
    auto destroyViews = Find<void (*)(void*)>("CSharp_delete_ViewDataSupplier");
    auto download = Find<unsigned (*)(void*, const char*, void*)>("CSharp_ViewDataSupplier_DownloadProject");
    void* relay = createRelay();
    void* views = createViews();
    EXPECT_EQ(upload(relay, "projects", nullptr, "", 0, 1, "p.zvg", ""), nullptr);
    EXPECT_EQ(download(views, "http://127.0.0.1:1/x", nullptr), 0u);
    ASSERT_EQ(s_errors.arguments.size(), 2u);
    EXPECT_EQ(s_errors.arguments[0], "null string");
    EXPECT_EQ(s_errors.arguments[1], "boost::filesystem::path const & is null");
    destroyViews(views);
    destroyRelay(relay);
}

// The managed host's forms of the functions with outputs: the matchers' star as
// offsets into the host's own string (its UTF-16 units), the address of a text it
// passes, a node table it makes, the Imaris flag as an out bool, and the grids it is
// handed as objects it frees.
TEST_F(HostExports, OutputsReachTheManagedHostAsValuesItMakes)
{
    auto wildCmp = Find<unsigned (*)(const char*, const char*, int, int*, int*)>("CSharp_WildCmp__SWIG_1");
    auto wildDigit = Find<unsigned (*)(const char*, const char*, int, int*, int*)>("CSharp_WildDigit__SWIG_1");
    const struct
    {
        decltype(wildCmp) match;
        const char* text;
        const char* pattern;
        int star;
        unsigned matched;
        int begin, end;
    } cases[] = {
        {wildCmp, "xaby", "x*y", 0, 1, 1, 3},
        // "é" is two bytes and one unit of the host's string; "😀" four bytes and two units.
        {wildCmp, "x\xC3\xA9\xF0\x9F\x98\x80y", "x*y", 0, 1, 1, 4},
        {wildCmp, "ac", "a?c", 0, 0, -1, -1},
        {wildDigit, "frame12.tif", "frame*.tif", 0, 1, 5, 7},
    };
    for (const auto& c : cases)
    {
        int begin = -2;
        int end = -2;
        EXPECT_EQ(c.match(c.text, c.pattern, c.star, &begin, &end), c.matched) << c.text;
        EXPECT_EQ(begin, c.begin) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    auto str2ip = Find<unsigned (*)(const char*)>("CSharp_str2ip");
    EXPECT_EQ(str2ip("10.0.0.1"), 167772161u);

    auto newTable = Find<void* (*)()>("CSharp_new_NodeTable__SWIG_0");
    auto deleteTable = Find<void (*)(void*)>("CSharp_delete_NodeTable");
    auto tableSize = Find<unsigned long (*)(void*)>("CSharp_NodeTable_size");
    auto tableItem = Find<void* (*)(void*, int)>("CSharp_NodeTable_getitem");
    auto fillTable = Find<void (*)(int, void*, int, int, void*, int)>("CSharp_FillTable__SWIG_1");
    auto newIvec3 = Find<void* (*)(int, int, int)>("CSharp_new_ivec3__SWIG_1");
    auto deleteIvec3 = Find<void (*)(void*)>("CSharp_delete_ivec3");
    auto ivec4Coordinate = [this](const char* name) { return Find<int (*)(void*)>(name); };
    void* table = newTable();
    void* origin = newIvec3(0, 0, 0);
    fillTable(8, table, 0, 0, origin, 2);
    EXPECT_EQ(tableSize(table), 9u);
    void* node4 = tableItem(table, 4);
    EXPECT_EQ(ivec4Coordinate("CSharp_ivec4_x_get")(node4), 1);
    EXPECT_EQ(ivec4Coordinate("CSharp_ivec4_y_get")(node4), 1);
    EXPECT_EQ(ivec4Coordinate("CSharp_ivec4_z_get")(node4), 0);
    EXPECT_EQ(ivec4Coordinate("CSharp_ivec4_w_get")(node4), 1);
    deleteIvec3(origin);
    deleteTable(table);

    ZvTest::TempDir dir;
    boost::filesystem::create_directories(dir / "Scan");
    std::FILE* imaris = std::fopen((dir / "Scan" / "Scan.ims").c_str(), "wb");
    ASSERT_NE(imaris, nullptr);
    std::fclose(imaris);
    auto newPath = Find<void* (*)(const char*)>("CSharp_new_path__SWIG_1");
    auto deletePath = Find<void (*)(void*)>("CSharp_delete_path");
    auto isProject = Find<unsigned (*)(void*, unsigned*)>("CSharp_IsAProjectFile__SWIG_1");
    for (const auto& [where, found, isImaris] :
         {std::tuple<std::string, unsigned, unsigned>{(dir / "Scan").string(), 1, 1},
          {(dir / "missing").string(), 0, 0}})
    {
        void* path = newPath(where.c_str());
        unsigned flag = 7;
        EXPECT_EQ(isProject(path, &flag), found) << where;
        EXPECT_EQ(flag, isImaris) << where;
        deletePath(path);
    }

    for (const char* name : {"CSharp_delete_VoxelGrid", "CSharp_VoxelGrid_IsLoaded", "CSharp_VoxelGrid_GetSize",
                             "CSharp_VoxelGrid_GetTextureID"})
        EXPECT_NE(dlsym(s_library, name), nullptr) << name;
    EXPECT_TRUE(s_errors.arguments.empty());
    EXPECT_TRUE(s_errors.exceptions.empty());
}
