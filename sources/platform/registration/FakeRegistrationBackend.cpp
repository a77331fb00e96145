#include "platform/registration/FakeRegistrationBackend.h"

bool FakeRegistrationBackend::Register(const RegistrationImage& fixed, const RegistrationImage& moving,
                                       RegistrationImage& result, std::string& error)
{
    ++calls;
    if (behaviour)
        return behaviour(fixed, moving, result, error);
    result = moving;
    return true;
}
