#pragma once

// The host's callback object as the libraries see it: a plain notification, one
// that carries a text and one that carries a number. The host's callback class
// implements all three.
class IHostCallback
{
public:
    virtual ~IHostCallback() = default;
    virtual void PerformVoidCallback() = 0;
    virtual void PerformVoidCallbackStringArg(const char* text) = 0;
    // Callbacks that are never given a number need not take one.
    virtual void PerformVoidCallbackFloatArg(float /*value*/) {}
};
