#include "toolchain/ToolchainClassRegistry.h"

#include "toolchain/ToolComponentCreator.h"
#include "toolchain/components/ControllerExerciseComponent.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolMenuAction.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/coordinatetool/CoordinateReaderScene.h"
#include "toolchain/components/cameratool/CameraToolLogic.h"
#include "toolchain/components/cameratool/CameraToolMenuHandler.h"
#include "toolchain/components/countingtool/CountingToolLogic.h"
#include "toolchain/components/countingtool/CountingToolMenuHandler.h"
#include "toolchain/components/countingtool/CountingToolScene.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/cutplane/CutPlaneToolMenuHandler.h"
#include "toolchain/components/cutplane/CutPlaneToolScene.h"
#include "toolchain/components/dronedirector/DroneDirectorToolLogic.h"
#include "toolchain/components/dronedirector/DroneDirectorToolMenuHandler.h"
#include "toolchain/components/dronedirector/DroneDirectorToolScene.h"
#include "toolchain/components/roitool/RoiToolLogic.h"
#include "toolchain/components/roitool/RoiToolMenuHandler.h"
#include "toolchain/components/roitool/RoiToolScene.h"
#include "toolchain/components/drawingtool/DrawingToolLogic.h"
#include "toolchain/components/drawingtool/DrawingToolMenuHandler.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolLogic.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolMenuHandler.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolScene.h"
#include "toolchain/components/coordinatetool/CoordinateToolMenuHandler.h"
#include "toolchain/components/decoratortool/DecoratorToolLogic.h"
#include "toolchain/components/decoratortool/DecoratorToolMenuHandler.h"
#include "toolchain/components/decoratortool/DecoratorToolScene.h"
#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"
#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"
#include "toolchain/components/multiplayertool/MultiplayerToolLogic.h"
#include "toolchain/components/multiplayertool/MultiplayerToolMenuHandler.h"
#include "toolchain/components/keyframetool/KeyFrameToolScene.h"
#include "toolchain/components/labeltool/LabelToolLogic.h"
#include "toolchain/components/labeltool/LabelToolMenuHandler.h"
#include "toolchain/components/measuringtool/MeasuringToolLogic.h"
#include "toolchain/components/measuringtool/MeasuringToolMenuHandler.h"
#include "toolchain/components/measuringtool/MeasuringToolScene.h"
#include "toolchain/components/LinePointerComponent.h"
#include "toolchain/components/locomotion/MovementComponent.h"
#include "toolchain/components/meshselector/MeshMover.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolMenuHandler.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolScene.h"
#include "toolchain/components/meshreview/MeshReviewToolLogic.h"
#include "toolchain/components/meshreview/MeshReviewToolMenuHandler.h"
#include "toolchain/components/meshreview/MeshReviewToolScene.h"
#include "toolchain/components/meshselector/MeshSelectorToolLogic.h"
#include "toolchain/components/meshselector/MeshSelectorToolMenuHandler.h"
#include "toolchain/components/mvdtool/MultivariateDataToolLogic.h"
#include "toolchain/components/mvdtool/MultivariateDataToolMenuHandler.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/locomotion/TeleportComponent.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/oniontracker/OnionTrackerToolLogic.h"
#include "toolchain/components/oniontracker/OnionTrackerToolMenuHandler.h"
#include "toolchain/components/oniontracker/OnionTrackerToolScene.h"
#include "toolchain/components/pointtracer/PointTracerLogic.h"
#include "toolchain/components/pointtracer/PointTracerToolMenuHandler.h"
#include "toolchain/components/pointtracer/PointTracerToolScene.h"
#include "toolchain/components/raycastertool/RayCasterToolLogic.h"
#include "toolchain/components/raycastertool/RayCasterToolMenuHandler.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "toolchain/components/proofreadtool/ProofreadToolLogic.h"
#include "toolchain/components/proofreadtool/ProofreadToolScene.h"
#include "toolchain/components/swctool/SWCToolLogic.h"
#include "toolchain/components/swctool/SWCToolMenuHandler.h"
#include "toolchain/components/swctool/SWCToolScene.h"
#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"
#include "toolchain/components/transformationtool/TransformationToolScene.h"
#include "toolchain/components/narratortool/NarratorToolLogic.h"
#include "toolchain/components/narratortool/NarratorToolMenuHandler.h"
#include "toolchain/components/voicerecordertool/VoiceRecorderToolLogic.h"
#include "toolchain/components/voicerecordertool/VoiceRecorderToolMenuHandler.h"
#include "tqframework/logging/Logging.h"

namespace
{
// Constructed before the registrar below, which is defined after it.
ToolchainClassMap s_toolchainClasses;
} // namespace

ToolchainClassMap& ToolchainClassRegistry()
{
    return s_toolchainClasses;
}

void RegisterToolchainClass(const std::string& name, std::unique_ptr<IToolComponentCreator> creator)
{
    LogMessage(LogInfo, "Registered toolchain class: %s", name.c_str());
    s_toolchainClasses[name] = std::move(creator);
}

const IToolComponentCreator* FindToolchainClass(const std::string& name)
{
    const auto found = s_toolchainClasses.find(name);
    return found == s_toolchainClasses.end() ? nullptr : found->second.get();
}

const std::vector<ToolchainClassEntry>& ToolchainClassEntries()
{
    static const std::vector<ToolchainClassEntry> s_entries = {
        {"DefaultToolScene", &MakeToolComponentCreator<DefaultToolScene>},
        {"DefaultToolDevices", &MakeToolComponentCreator<DefaultToolDevices>},
        {"DefaultToolMenuAction", &MakeToolComponentCreator<DefaultToolMenuAction>},
        {"DefaultToolObjectMover", &MakeToolComponentCreator<DefaultToolObjectMover>},
        {"TeleportComponent", &MakeToolComponentCreator<TeleportComponent>},
        {"LinePointerComponent", &MakeToolComponentCreator<LinePointerComponent>},
        {"TransformationTool", &MakeToolComponentCreator<TransformationTool>},
        {"CutPlane", &MakeToolComponentCreator<CutPlane>},
        {"CutPlaneToolScene", &MakeToolComponentCreator<CutPlaneToolScene>},
        {"SWCToolScene", &MakeToolComponentCreator<SWCToolScene>},
        {"SWCToolLogic", &MakeToolComponentCreator<SWCToolLogic>},
        {"CountingToolScene", &MakeToolComponentCreator<CountingToolScene>},
        {"CountingToolLogic", &MakeToolComponentCreator<CountingToolLogic>},
        {"MeasuringToolLogic", &MakeToolComponentCreator<MeasuringToolLogic>},
        {"MeasuringToolScene", &MakeToolComponentCreator<MeasuringToolScene>},
        {"RoiToolLogic", &MakeToolComponentCreator<RoiToolLogic>},
        {"RoiToolScene", &MakeToolComponentCreator<RoiToolScene>},
        {"RoiToolMenuHandler", &MakeToolComponentCreator<RoiToolMenuHandler>},
        {"CoordinateReaderScene", &MakeToolComponentCreator<CoordinateReaderScene>},
        {"OnionTrackerToolLogic", &MakeToolComponentCreator<OnionTrackerToolLogic>},
        {"OnionTrackerToolScene", &MakeToolComponentCreator<OnionTrackerToolScene>},
        {"DecoratorToolScene", &MakeToolComponentCreator<DecoratorToolScene>},
        {"DecoratorToolLogic", &MakeToolComponentCreator<DecoratorToolLogic>},
        {"MeshSelectorToolLogic", &MakeToolComponentCreator<MeshSelectorToolLogic>},
        {"MeshCorrectorToolLogic", &MakeToolComponentCreator<MeshCorrectorToolLogic>},
        {"MeshCorrectorToolScene", &MakeToolComponentCreator<MeshCorrectorToolScene>},
        {"PointTracerLogic", &MakeToolComponentCreator<PointTracerLogic>},
        {"PointTracerToolScene", &MakeToolComponentCreator<PointTracerToolScene>},
        {"CameraToolLogic", &MakeToolComponentCreator<CameraToolLogic>},
        {"CameraToolMenuHandler", &MakeToolComponentCreator<CameraToolMenuHandler>},
        {"MultivariateDataToolLogic", &MakeToolComponentCreator<MultivariateDataToolLogic>},
        {"MultivariateDataToolMenuHandler", &MakeToolComponentCreator<MultivariateDataToolMenuHandler>},
        {"VoiceRecorderToolLogic", &MakeToolComponentCreator<VoiceRecorderToolLogic>},
        {"VoiceRecorderToolMenuHandler", &MakeToolComponentCreator<VoiceRecorderToolMenuHandler>},
        {"HexaRadialMenuComponent", &MakeToolComponentCreator<HexaRadialMenuComponent>},
        {"RadialMenuComponent", &MakeToolComponentCreator<RadialMenuComponent>},
        {"MultiplayerToolMenuHandler", &MakeToolComponentCreator<MultiplayerToolMenuHandler>},
        {"MultiplayerToolLogic", &MakeToolComponentCreator<MultiplayerToolLogic>},
        {"SwipeControlComponent", &MakeToolComponentCreator<SwipeControlComponent>},
        {"LabelToolLogic", &MakeToolComponentCreator<LabelToolLogic>},
        {"LabelToolMenuHandler", &MakeToolComponentCreator<LabelToolMenuHandler>},
        {"KeyFrameToolLogic", &MakeToolComponentCreator<KeyFrameToolLogic>},
        {"KeyFrameToolScene", &MakeToolComponentCreator<KeyFrameToolScene>},
        {"KeyFrameToolMenuHandler", &MakeToolComponentCreator<KeyFrameToolMenuHandler>},
        {"ProofreadToolLogic", &MakeToolComponentCreator<ProofreadToolLogic>},
        {"ProofreadToolScene", &MakeToolComponentCreator<ProofreadToolScene>},
        {"MeshReviewToolLogic", &MakeToolComponentCreator<MeshReviewToolLogic>},
        {"MeshReviewToolScene", &MakeToolComponentCreator<MeshReviewToolScene>},
        {"MeshReviewToolMenuHandler", &MakeToolComponentCreator<MeshReviewToolMenuHandler>},
        {"DVIDSliceToolLogic", &MakeToolComponentCreator<DVIDSliceToolLogic>},
        {"DVIDSliceToolScene", &MakeToolComponentCreator<DVIDSliceToolScene>},
        {"DVIDSliceToolMenuHandler", &MakeToolComponentCreator<DVIDSliceToolMenuHandler>},
        {"DroneDirectorToolLogic", &MakeToolComponentCreator<DroneDirectorToolLogic>},
        {"DroneDirectorToolScene", &MakeToolComponentCreator<DroneDirectorToolScene>},
        {"DroneDirectorToolMenuHandler", &MakeToolComponentCreator<DroneDirectorToolMenuHandler>},
        {"RayCasterToolLogic", &MakeToolComponentCreator<RayCasterToolLogic>},
        {"RayCasterToolMenuHandler", &MakeToolComponentCreator<RayCasterToolMenuHandler>},
        {"NarratorToolLogic", &MakeToolComponentCreator<NarratorToolLogic>},
        {"NarratorToolMenuHandler", &MakeToolComponentCreator<NarratorToolMenuHandler>},
        {"SWCToolMenuHandler", &MakeToolComponentCreator<SWCToolMenuHandler>},
        {"TransformationToolMenuHandler", &MakeToolComponentCreator<TransformationToolMenuHandler>},
        {"TransformationToolScene", &MakeToolComponentCreator<TransformationToolScene>},
        {"CutPlaneToolMenuHandler", &MakeToolComponentCreator<CutPlaneToolMenuHandler>},
        {"CountingToolMenuHandler", &MakeToolComponentCreator<CountingToolMenuHandler>},
        {"MeasuringToolMenuHandler", &MakeToolComponentCreator<MeasuringToolMenuHandler>},
        {"CoordinateToolMenuHandler", &MakeToolComponentCreator<CoordinateToolMenuHandler>},
        {"OnionTrackerToolMenuHandler", &MakeToolComponentCreator<OnionTrackerToolMenuHandler>},
        {"DecoratorToolMenuHandler", &MakeToolComponentCreator<DecoratorToolMenuHandler>},
        {"MeshSelectorToolMenuHandler", &MakeToolComponentCreator<MeshSelectorToolMenuHandler>},
        {"MeshCorrectorToolMenuHandler", &MakeToolComponentCreator<MeshCorrectorToolMenuHandler>},
        {"PointTracerToolMenuHandler", &MakeToolComponentCreator<PointTracerToolMenuHandler>},
        {"DrawingToolLogic", &MakeToolComponentCreator<DrawingToolLogic>},
        {"DrawingToolMenuHandler", &MakeToolComponentCreator<DrawingToolMenuHandler>},
        {"MovementComponent", &MakeToolComponentCreator<MovementComponent>},
        {"ControllerExerciseComponent", &MakeToolComponentCreator<ControllerExerciseComponent>},
        {"MeshMover", &MakeToolComponentCreator<MeshMover>},
    };
    return s_entries;
}

void RegisterToolchainClasses()
{
    for (const ToolchainClassEntry& entry : ToolchainClassEntries())
        if (entry.factory)
            RegisterToolchainClass(entry.name, entry.factory());
}

namespace
{
struct ToolchainClassRegistrar
{
    ToolchainClassRegistrar() { RegisterToolchainClasses(); }
} s_toolchainClassRegistrar;
} // namespace
