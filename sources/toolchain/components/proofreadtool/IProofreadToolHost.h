#pragma once

#include <string>

class GeometryRenderer;
class ITransformation;
class SWCManager;

// What the proofread tool acts on: the main project's skeleton store, placement
// and name, the move to the next open branch and the renderer the highlight goes
// to. Every call is safe without a main project: it then does nothing and answers
// the neutral value. Frame thread only.
class IProofreadToolHost
{
public:
    virtual ~IProofreadToolHost() = default;

    // The main project's store and placement; null without a main project.
    virtual SWCManager* GetSkeletons() = 0;
    virtual ITransformation* GetTransformation() = 0;
    // The name the project's proofreading file is named after.
    virtual std::string GetProjectName() const = 0;
    // Turns and moves the project so that the next open branch sits in front of the
    // user's head.
    virtual void TeleportToNextNode(SWCManager& store) = 0;
    // The room's renderer; null without graphics.
    virtual GeometryRenderer* GetRenderer() = 0;
    // A head-up message for the given milliseconds, its letters at the given scale.
    virtual void ShowMessage(const std::string& text, int milliseconds, float scale) = 0;
};
