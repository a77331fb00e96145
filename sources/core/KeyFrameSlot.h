#pragma once

#include "keyframes/KeyFrameManager.h"
#include "projects/IProjectManager.h"

// The project's key-frame slot: opening the project hands its store to the key-frame
// manager, which loads the project's world-state keys.
class KeyFrameSlot : public IProjectManager
{
public:
    explicit KeyFrameSlot(KeyFrameManager* manager) : m_manager(manager) {}
    // The closing project's keys leave the time line; the store is let go first, so
    // that clearing the track does not delete the keys the project keeps.
    ~KeyFrameSlot() override
    {
        if (!m_manager)
            return;
        m_manager->InjectDB(ProjectIO::DBAccessor());
        m_manager->ResetUserKeyFrames();
    }
    KeyFrameSlot(const KeyFrameSlot&) = delete;
    KeyFrameSlot& operator=(const KeyFrameSlot&) = delete;

    void InjectDB(ProjectIO::DBAccessor& db) override
    {
        if (m_manager)
            m_manager->InjectDB(db);
    }
    void Update(float, GeometryRenderer&, BaseProject&) override {}

private:
    KeyFrameManager* m_manager = nullptr;
};
