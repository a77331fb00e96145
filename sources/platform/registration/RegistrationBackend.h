#pragma once

#include <memory>
#include <string>

struct RegistrationImage;

// Registers one moving image onto a fixed one by intensity: the result is the
// moving image resampled onto the fixed image's grid. Two kinds stand behind it:
// the elastix program, and a scripted one for tests.
class RegistrationBackend
{
public:
    virtual ~RegistrationBackend() = default;

    // True with the result filled; false with why in `error`.
    virtual bool Register(const RegistrationImage& fixed, const RegistrationImage& moving, RegistrationImage& result,
                          std::string& error) = 0;
};

// The elastix program at `program` (looked up on PATH when it names no folder),
// run on files in a private folder under the temporary folder.
std::shared_ptr<RegistrationBackend> MakeElastixProgramBackend(const std::string& program);
