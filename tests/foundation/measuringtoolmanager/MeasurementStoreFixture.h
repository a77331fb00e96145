#pragma once

#include "configsettings/ConfigManager.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractivePointDualTransformation.h"
#include "interactiveobject/ObjectScene.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// The database with "demoMode" off, and a store that has not been given the
// database yet.
struct MeasurementStoreFixture : StoreDatabase
{
    using Anchor = MeasuringToolManager::Anchor;
    using AngleAnchor = MeasuringToolManager::AngleAnchor;

    MeasuringToolManager store;

    MeasurementStoreFixture()
    {
        ConfigManager::SetBoolVariable("demoMode", false);
    }

    ~MeasurementStoreFixture() { ConfigManager::SetBoolVariable("demoMode", false); }

    void PutAnchor(const std::string& name, const Anchor& anchor) { db.Write("default::" + name, anchor); }
    void PutAngle(const std::string& name, const AngleAnchor& angle) { db.Write("default::" + name, angle); }
    void PutCount(const std::string& name, int32_t count) { db.WriteRawInt("default::" + name, count); }
    int32_t Count(const std::string& name) const { return db.ReadRawInt("default::" + name, -1); }
    Anchor StoredAnchor(int measurement, int anchor) const
    {
        return db.Read("default::distanceMeasurements::" + std::to_string(measurement) + "::" +
                           std::to_string(anchor),
                       Anchor{glm::vec3(-1.0f), -1.0f, -1.0f});
    }
    AngleAnchor StoredAngle(int number) const
    {
        return db.Read("default::angleMeasurements::" + std::to_string(number), AngleAnchor{});
    }
    // The keys under "default::" + prefix, in key order.
    std::vector<std::string> Keys(const std::string& prefix) const
    {
        std::vector<std::string> keys;
        for (const auto& entry : Snapshot())
            if (entry.first.rfind("default::" + prefix, 0) == 0)
                keys.push_back(entry.first);
        return keys;
    }
};

// Remembers every text it is asked to render.
struct RecordingLabelTextures : ILabelTextureFactory
{
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&, const glm::vec4&, int32_t,
                                                 glm::ivec2&, bool) override
    {
        texts.push_back(text);
        return nullptr;
    }
    std::vector<std::string> texts;
};

// The application around a project's store: a placement, a room of objects, the
// shared lists it hands out and the world state's bytes it is given.
struct FakeMeasurementHost : IMeasurementHost
{
    bool IsClientActive() const override { return clientActive; }
    bool IsSessionConnected() const override { return connected; }
    bool IsNarrating() const override { return narrating; }
    bool IsCurrentProject() const override { return current; }
    bool GetPlacement(MeasurementPlacement& out) const override
    {
        out = placement;
        return hasPlacement;
    }
    bool GetChangedSharedLists(std::string& angles, std::string& lengths) const override
    {
        angles = sharedAngles;
        lengths = sharedLengths;
        return worldChanged;
    }
    void ShareAngles(const std::vector<MeasurementAngle>& list) override { angleSends.push_back(list); }
    void ShareLengths(const std::vector<std::vector<MeasurementAnchor>>& list) override { lengthSends.push_back(list); }
    ObjectScene* GetObjectScene() override { return &scene; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return &textures; }

    bool clientActive = false;
    bool connected = false;
    bool narrating = false;
    bool current = true;
    bool hasPlacement = true;
    MeasurementPlacement placement;
    bool worldChanged = false;
    std::string sharedAngles;
    std::string sharedLengths;
    std::vector<std::vector<MeasurementAngle>> angleSends;
    std::vector<std::vector<std::vector<MeasurementAnchor>>> lengthSends;
    ObjectScene scene;
    RecordingLabelTextures textures;
};

// A project's own store: the measurement fixture with a host.
struct HostedMeasurementFixture : MeasurementStoreFixture
{
    FakeMeasurementHost host;

    HostedMeasurementFixture() { store.InjectCore(&host); }
    ~HostedMeasurementFixture() { store.InjectCore(nullptr); }

    // The numbers of the store's labels in list order.
    std::vector<int32_t> LabelNumbers() const
    {
        std::vector<int32_t> numbers;
        for (const auto& label : store.GetLabels())
            numbers.push_back(label->GetNumber());
        return numbers;
    }
};

// One frame of the store, drawing into a renderer without graphics.
inline void UpdateStore(MeasuringToolManager& store)
{
    GeometryRenderer renderer(10);
    store.Update(renderer);
}

inline void ExpectVec3(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace ZvTest
