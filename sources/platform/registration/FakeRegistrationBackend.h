#pragma once

#include "platform/registration/RegistrationBackend.h"
#include "platform/registration/RegistrationImage.h"

#include <functional>
#include <string>

// A scripted backend for tests: by default the result is the moving image as it
// is; `behaviour` replaces that. It counts the calls.
class FakeRegistrationBackend final : public RegistrationBackend
{
public:
    using Behaviour = std::function<bool(const RegistrationImage& fixed, const RegistrationImage& moving,
                                         RegistrationImage& result, std::string& error)>;

    Behaviour behaviour;
    int calls = 0;

    bool Register(const RegistrationImage& fixed, const RegistrationImage& moving, RegistrationImage& result,
                  std::string& error) override;
};
