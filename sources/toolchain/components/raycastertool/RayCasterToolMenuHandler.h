#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <memory>
#include <string>

class GUIElement;
class IRayCasterToolHost;
class RayCaster;
class RayCasterToolLogic;

// The ray caster tool's page: the ray lock, the distance thresholds over the
// intensity-versus-distance histogram, the measured thickness and volume, the map
// mode, the site's footprint, the display options, cast on launch, the export and the
// deletion of the saved sites. When both hands hold the tool, a change in one hand's
// page refreshes the other's through the pair of flags the ray caster keeps. Frame
// thread only.
class RayCasterToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "RayCasterToolMenu.xml";
    static constexpr const char* kCastOnLaunch = "rayCastOnLaunch";
    static constexpr int kTextSize = 4;

    explicit RayCasterToolMenuHandler(Tool* tool);
    ~RayCasterToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IRayCasterToolHost> host);
    IRayCasterToolHost& GetHost();

    // Each brings its elements in line with the ray caster or the logic; without a
    // current project only the ray-lock radio changes.
    void RefreshBoxScale();
    void RefreshCheckBoxes();
    void RefreshHistogram();
    void RefreshRayLockRadio();
    void RefreshMapModeRadio();
    void RefreshThresholdsSlider();
    void RefreshMeasurements();
    // The prompt's "Delete": forgets the saved sites and their results.
    void DeleteSavedSites();

    // The texts of the page; an empty unit reads "units".
    static std::string FootprintText(float width, float largestExtent, const std::string& unit);
    static std::string ThicknessText(float thickness, const std::string& unit);
    static std::string VolumeText(float volume, const std::string& unit);

private:
    GUIElement* Find(const char* name) const;
    RayCaster* CurrentRayCaster();
    RayCasterToolLogic* Logic() const;
    std::string Unit();
    // Marks the menu of the other hand for a refresh.
    void MarkOtherMenu(RayCaster& rayCaster);
    void ShowCastOnLaunch();

    std::shared_ptr<IRayCasterToolHost> m_host;
};
