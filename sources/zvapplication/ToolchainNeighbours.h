#pragma once

#include "toolchain/ToolchainServices.h"
#include "zvapplication/ToolchainSession.h"

class Core;

// The parts of the application that the hands reach and that exist already: the
// virtual display points with the hands' controllers, the key-frame manager tells
// whether a capture runs and stops its intro when a hand takes its tool, and the
// session shares the hands.
class ToolchainNeighbours : public IToolchainVirtualDisplay, public IToolchainPlayback
{
public:
    explicit ToolchainNeighbours(Core& core) : m_core(core), m_session(core) {}

    // The services to hand to the toolchain; the others stay unset.
    ToolchainServices Services();

    void SetControllers(TQ::VR::IControllerPtr hand1, TQ::VR::IControllerPtr hand0) override;
    int GetNarrationState() const override;
    bool IsKeyFrameCapturing() const override;
    void SetPlayIntroSequence(bool play) override;

private:
    Core& m_core;
    ToolchainSession m_session;
};
