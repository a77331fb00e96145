#pragma once

#include "core/CoreSharedAnswers.h"
#include "datalibraries/CardManager.h"

class Core;

// What a card captures of Core's session: the viewer and the open projects; and
// whether the user hears of a card store that would not open.
class CoreCardCaptureSource : public ICardCaptureSource
{
public:
    explicit CoreCardCaptureSource(Core& core) : m_core(core), m_shared(core) {}

    glm::vec3 GetHeadPosition() const override;
    glm::mat4 GetWorldMatrix() const override;
    bool GetCurrentProject(ProjectView& view) const override;
    bool GetAttachedProject(ProjectView& view) const override;
    // A host-embedded window tells the user, unless the VR selector binds its headset
    // on its own (a kiosk nobody reads the notice on).
    bool ShouldReportUnavailableStore() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
