#include "ConfigTestSupport.h"
#include "FolderConfigFiles.h"

#include "configsettings/ConfigManager.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace
{
// Every variable the engine reads or writes, under its one type.
const std::map<std::string, std::vector<std::string>> kKeys = {
    {"bool",
     {"autoCountUseLowRes", "autoCountVROff", "cameraToolSkipConfirmation", "childWindow", "colorMeshesByLabel",
      "componentColoring", "cutMesh", "cutplaneMaskInteraction", "cutSWC", "cylinderPreviewSWC", "demoMode",
      "dicomRetrieveFromAnyAddress", "dilateCurrentMask", "distanceFade", "dvrStressTest", "enablePDBInteraction",
      "eraseCurrentMask",
      "forceIsotropicity", "FXAA", "GrabMove", "grabMove", "highResCameraCapture", "interpolateVoxels",
      "isPrimaryWristHand", "lockRadiusL", "lockRadiusR", "loopControl", "maskBlank", "mcConnectedComponents",
      "mcSegmentation", "mcSimpl", "measureLineSegments", "measureWithinCutplanes", "meshTexLuminanceOn", "MSAA",
      "pdbChainColoring", "positiveMask", "primaryFreeFly", "primaryRadialMenuTouchpadMode", "primarySwipeToRotate",
      "primaryTeleport", "rayCastOnLaunch", "renderMeshBackFaces", "renderScaleBar", "RenderToolsForScreenshot",
      "roiShowDimensions", "scaleBar", "secondaryFreeFly", "secondaryRadialMenuTouchpadMode", "secondarySwipeToRotate",
      "secondaryTeleport", "shinySurfaces", "showAllPlanes", "showAllProofPoints", "showBoundingBox",
      "showButtonLabels", "showCitation", "showLabels", "showLastCountResult", "showOnionSeriesNumbers",
      "showOnionTrails", "showPatchL", "showPatchR", "showPresentationsInMainMenu", "showProofRegionOvelap",
      "showSubBoundBoxs", "showThresholdedMasks", "SingleScript", "skeletonProofreading", "snapToAxis",
      "splitEyeDisplay", "swcCutL",
      "swcCutR", "toggleFixedLocation", "useAutoRoomBrightness", "useColorBlindMode", "useHighDataQuality",
      "useHighestMeshTagOpacity", "useMSAA", "useProjectGridView", "useSlabClippingL", "useSlabClippingR",
      "useSpatialAudio", "watertight"}},
    {"int",
     {"assistedTracingCh.L", "assistedTracingCh.R", "autoCountChn", "avatarColorARGB", "avatarEmotion",
      "bossDBMaxAttempts", "bossDBRetryPauseMs", "cloudTransferRetryLimit",
      "dicomDimseTimeout", "avatarMaxDownloadBytes",
      "avatarGlbVersion", "captureFrameRate", "captureResolution", "dilateDirLock", "greenScreenColorARGB",
      "imagingPlaneFor2DSegmentation", "ipcOpenProjectWait", "ipcRecordingStartWait",
      "ipcReplyTimeout", "localTCPFirst", "localTCPLast", "localUDP", "maxLevel", "ROIBrushType", "serverTCP",
      "serverUDP", "shollRadiusInterval", "skyboxID", "sliceDistL", "sliceDistR", "sliceSizeL", "sliceSizeR", "stereoResolution",
      "teleprompterFontSize", "videoCaptureResolution"}},
    {"float",
     {"autoCountKernel", "blockStop", "cameraSmoothing", "captureBitRateMbps", "controllerSmoothing",
      "cutplaneAngleOffset", "headClippingRadius", "mcDepth", "mcSmoothness", "menuBrightness", "mirrorSize",
      "narratorVolume", "patchSizeL", "patchSizeR", "radiusMultiplier", "roomBrightness", "scrollSpeed",
      "skyboxBrightness", "slabWidthL", "slabWidthR", "slicePatchSizeL", "slicePatchSizeR", "surfaceCutOffset",
      "timelineZoomL", "timelineZoomR", "voxelDistortionCoeff"}},
    {"string",
     {"accountIdentifier", "accountServiceAddress", "activeSupplementalDirectory", "aeTitle", "avatarAffiliation",
      "avatarGlbURL", "avatarName", "bossDBApiToken", "bossDBApiUrl", "cloudStorageBucket", "cloudStorageEndpoint",
      "cloudStorageRegion", "crashLogKey", "defaultAudioInput", "defaultAudioOutput", "dicomServerJsonStr",
      "cloudComputeRegion", "cloudInstanceEndpoint", "cloudCommandEndpoint", "cloudRenderingConciergeAddress",
      "galleryServiceAddress", "galleryRelayAddress", "catalogueSupportAddress",
      "elastixProgram", "exhibitModeKeywords", "installationID", "ipcFolder",
      "nd2ReadLibrary", "olympusImageLibrary", "onlineTutorialsAddress", "presentationCatalogueAddress",
      "projectSelfSigningKey", "projectSigningAuthorityKey", "roomAccountKey", "serverAppAddress", "slideBookReadLibrary",
      "speechAcousticModel", "speechDictionary", "speechGrammarFile",
      "structureArchiveAddress", "swcTypes", "usageLogKey", "userBackendAddress", "videoCaptureMode", "viewCatalogueAddress",
      "voiceKey", "voltageFolder"}},
    {"vec2", {"podiumOffset"}},
    {"vec3", {"lastDronePosition", "teleprompterPosition"}},
};

boost::filesystem::path ShippedDefaults()
{
    return boost::filesystem::path(ZV_ASSETS_DIR) / "DefaultVarConfig.xml";
}
} // namespace

TEST(DefaultKeys, ShippedDefaultsHoldEveryKeyOnceUnderItsType)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(ShippedDefaults().c_str())) << ShippedDefaults();
    std::map<std::string, std::vector<std::string>> found;
    size_t elements = 0;
    for (const pugi::xml_node& element : document.child("config").children())
    {
        found[element.attribute("name").value()].push_back(element.name());
        ++elements;
    }
    size_t expected = 0;
    for (const auto& [type, names] : kKeys)
    {
        for (const auto& name : names)
            EXPECT_EQ(found[name], std::vector<std::string>{type}) << name;
        expected += names.size();
    }
    // 146 settings of the engine, the key of the crash log dump, the paths of three
    // vendor reading libraries and of the elastix program, the two keys of sealed
    // projects, the IPC socket's folder and reply wait, the IPC commands' waits for a
    // project to open and a recording to begin, the BossDB service's address, token,
    // attempts and pause, the addresses of the user backend and the account service
    // with the deployment's account identifier, the folder of the skeleton's voltage
    // series, and the addresses of the backend's server application and two
    // catalogues with the key of the user's private rooms, the time a PACS server may
    // take to answer, whether a retrieval takes studies from any address, the
    // structure archive's download address, the skeleton proofreading switch, and
    // the speech recogniser's model, dictionary and grammar files, and the address of
    // the online tutorials, the installation's identifier and the usage log's key, and
    // the cloud storage's address, bucket, region and transfer retry limit, and the
    // compute services' region and addresses with the cloud-rendering concierge's,
    // the sample-data service's and its relay's, and the catalogues' support address,
    // and the largest avatar model a download may bring, and the session's ports:
    // the server's datagram and first stream port and the client's local stream ports.
    EXPECT_EQ(expected, 195u);
    EXPECT_EQ(elements, expected);
}

// A controller moves 1 / the setting of the way to each new pose: 1 follows it
// exactly, and a value below 1 is ignored. Neither the shipped value nor any
// position of the slider may be one that the rule ignores, and the slider reaches
// values that smooth visibly.
TEST(DefaultKeys, ControllerSmoothingShipsAValueTheRuleUsesAndItsSliderSpansTheRule)
{
    pugi::xml_document defaults;
    ASSERT_TRUE(defaults.load_file(ShippedDefaults().c_str())) << ShippedDefaults();
    const float shipped =
        defaults.child("config").find_child_by_attribute("float", "name", "controllerSmoothing").attribute("value").as_float();
    pugi::xml_document menu;
    const auto page = boost::filesystem::path(ZV_ASSETS_DIR) / "Menus" / "ConfigMenu_Controller.xml";
    ASSERT_TRUE(menu.load_file(page.c_str())) << page;
    const pugi::xml_node slider = menu.find_node([](const pugi::xml_node& node) {
        return std::string(node.attribute("name").value()) == "controllerSmoothingSlider";
    });
    ASSERT_TRUE(slider);
    const float low = slider.attribute("min").as_float();
    const float high = slider.attribute("max").as_float();
    EXPECT_GE(shipped, 1.0f) << "the shipped value is one the rule uses";
    EXPECT_FLOAT_EQ(low, 1.0f) << "the slider's low end follows the pose exactly";
    EXPECT_GE(high, 5.0f);
    EXPECT_LE(high, 10.0f);
    EXPECT_LE(shipped, high);
}

TEST(DefaultKeys, EveryKeyReadsWithoutRepairAndSurvivesTheUserFile)
{
    ZvTest::TempDir dir;
    auto files = std::make_shared<ZvTest::FolderConfigFiles>(dir / "resources", dir / "user");
    boost::filesystem::copy_file(ShippedDefaults(), files->ResourcePath("DefaultVarConfig.xml"));
    ConfigManager::SetFileAccess(files);
    ZvTest::ClearStore(ConfigManager::m_variables);

    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes;
    ConfigManager::LoadConfig();
    for (const auto& name : kKeys.at("bool"))
        (void)ConfigManager::GetBoolVariable(name.c_str());
    for (const auto& name : kKeys.at("int"))
        (void)ConfigManager::GetIntVariable(name.c_str());
    for (const auto& name : kKeys.at("float"))
        (void)ConfigManager::GetFloatVariable(name.c_str());
    for (const auto& name : kKeys.at("string"))
        (void)ConfigManager::GetStringVariable(name.c_str());
    (void)ConfigManager::GetVec2Variable("podiumOffset");
    for (const auto& name : kKeys.at("vec3"))
        (void)ConfigManager::GetVec3Variable(name.c_str());
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(boxes.Shown().empty());

    // A second run reads the user's file alone and finds the same store.
    const std::string saved = ZvTest::SaveToString(ConfigManager::m_variables);
    EXPECT_EQ(ZvTest::ReadTextFile(files->UserPath("config.xml")), saved);
    ZvTest::ClearStore(ConfigManager::m_variables);
    boost::filesystem::remove(files->ResourcePath("DefaultVarConfig.xml"));
    ConfigManager::LoadConfig();
    EXPECT_EQ(ZvTest::SaveToString(ConfigManager::m_variables), saved);

    ConfigManager::SetFileAccess(nullptr);
    ZvTest::ClearStore(ConfigManager::m_variables);
}
