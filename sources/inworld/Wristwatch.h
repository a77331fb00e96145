#pragma once

#include "platform/clock/LocalClock.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>

class RenderQueue;
class SceneNode;

namespace TQ
{
class Camera;
class IMaterialFactory;
class Texture;
} // namespace TQ

// The watch on the user's wrist in the headset: a model whose four seven-segment
// digits show the local time as HH:MM on a 24-hour clock. The toolchain places it on
// the wrist every frame; the VR device's controller family picks where on the hand
// it sits. Frame thread only; Init and drawing need the GL context.
class Wristwatch
{
public:
    static constexpr const char* kModelFile = "models/Wristwatch/Wristwatch.bdae";
    // The digit nodes, hour tens and units, then minute tens and units.
    static constexpr const char* kDigitNodes[4] = {"segDisplay_0", "segDisplay_1", "segDisplay_2", "segDisplay_3"};
    static constexpr const char* kBodyNode = "WatchBody";
    static constexpr const char* kSecondBodyNode = "WatchBody2";

    // Neither the factory nor the camera is owned. Without a clock the system's local
    // clock is read.
    Wristwatch(TQ::IMaterialFactory* materials, const TQ::Camera* camera,
               std::unique_ptr<Platform::ILocalClock> clock = nullptr);
    ~Wristwatch();
    Wristwatch(const Wristwatch&) = delete;
    Wristwatch& operator=(const Wristwatch&) = delete;

    // Loads the digit textures and the model and colours the body. A node the model
    // lacks is logged once and left out.
    void Init();

    // The controller family (TQ::VR::ControllerHardware); families without a known
    // wrist place the watch at the hand's origin.
    void SetDeviceType(int type) { m_deviceType = type; }
    int GetDeviceType() const { return m_deviceType; }
    // The watch's place in the hand frame for a family and wrist.
    static glm::vec3 WristOffset(int deviceType, bool primaryWristHand);

    // The hand's frame with its origin moved to the watch's offset on that hand.
    void PlaceOnWrist(const glm::mat4& hand);
    glm::mat4 GetTransform() const;

    // Writes the digits that changed since the last update.
    void Update();
    void NonGUIDraw();

    // For the application's checks and tests.
    SceneNode* GetModel() const { return m_model.get(); }
    SceneNode* GetDigitNode(int index) const;
    const std::shared_ptr<TQ::Texture>& GetDigitTexture(int digit) const;

private:
    void ShowDigit(int node, int digit);

    TQ::IMaterialFactory* m_materials = nullptr;
    const TQ::Camera* m_camera = nullptr;
    std::unique_ptr<Platform::ILocalClock> m_clock;
    std::unique_ptr<SceneNode> m_model;
    std::unique_ptr<RenderQueue> m_renderQueue;
    std::array<SceneNode*, 4> m_digitNodes{};
    std::array<std::shared_ptr<TQ::Texture>, 10> m_digits;
    // No headset until the VR device reports its controllers.
    int m_deviceType = 5;
    int m_shownHour = 0;
    int m_shownMinute = 0;
};
