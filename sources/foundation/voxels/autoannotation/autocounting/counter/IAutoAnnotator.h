#pragma once

// A job that annotates the volume on its own, held by the project while it runs.
class IAutoAnnotator
{
public:
    virtual ~IAutoAnnotator() = default;
    virtual void Run() = 0;
    // 0 .. 1.
    virtual float GetProgress() = 0;
};
