#pragma once

#include <string>

// What the help menu needs of the presentation manager: stopping the presentation
// that plays, and playing a recorded training presentation from its path.
class ITrainingPresentations
{
public:
    virtual ~ITrainingPresentations() = default;
    virtual void StopPlaying() = 0;
    // False when the presentation cannot be played.
    virtual bool PlayPresentation(const std::string& path) = 0;
};

