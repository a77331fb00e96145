#pragma once

#include "menustates/help/TrainingPresentations.h"

class Core;

// The help menu's training presentations: Core's presentation player plays the file
// at the topic's path. Nothing plays on a Core without a player.
class CoreTrainingPresentations : public ITrainingPresentations
{
public:
    explicit CoreTrainingPresentations(Core& core) : m_core(core) {}

    void StopPlaying() override;
    bool PlayPresentation(const std::string& path) override;

private:
    Core& m_core;
};
