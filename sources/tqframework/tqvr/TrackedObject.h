#pragma once

#include "tqframework/tqvr/ITrackedDevice.h"

namespace TQ::VR
{
// A tracked object that is no hand controller: a headset or a base station.
class TrackedObject : public ITrackedDevice
{
public:
    TrackedObject(std::string name, int index, int kind) : ITrackedDevice(std::move(name), index), m_kind(kind) {}

    int GetKind() const override { return m_kind; }

private:
    int m_kind;
};
} // namespace TQ::VR
