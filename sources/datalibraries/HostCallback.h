#pragma once

// The host's callback object as the libraries see it: a plain notification and one
// that carries a text. The host's callback class implements both.
class IHostCallback
{
public:
    virtual ~IHostCallback() = default;
    virtual void PerformVoidCallback() = 0;
    virtual void PerformVoidCallbackStringArg(const char* text) = 0;
};
