#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>

// Something in the room that a controller can hover, grab and move: a sphere or a
// box with a placement, a priority and callbacks. The toolchain drives the flags
// and calls the callbacks; owners configure the object and add it to an
// ObjectScene. No lock: the object lives on the frame thread.
class InteractiveObject
{
public:
    using Callback = std::function<void()>;
    using HandCallback = std::function<void(bool hand)>;

    virtual ~InteractiveObject() = default;

    virtual glm::mat4 GetTransform() const = 0;
    virtual void SetTransform(const glm::mat4& transform) = 0;
    // Whether the point lies within the shape, widened by the tolerance.
    virtual bool Contains(const glm::vec3& point, float tolerance) const = 0;
    virtual bool IsBox() const = 0;
    // Whether a grab moves the object through SetTransform.
    virtual bool IsGrabbable() const = 0;

    virtual void SetOnGrab(Callback callback) { m_onGrab = std::move(callback); }
    virtual void SetOnHoverBegin(HandCallback callback) { m_onHoverBegin = std::move(callback); }
    virtual void SetOnHoverEnd(HandCallback callback) { m_onHoverEnd = std::move(callback); }
    virtual void SetOnRelease(Callback callback) { m_onRelease = std::move(callback); }
    virtual void SetOnDeselect(Callback callback) { m_onDeselect = std::move(callback); }

    // The box's size; a sphere takes x as its radius.
    void SetSize(const glm::vec3& size) { m_size = size; }
    // The sphere's radius; a box takes it as its size along x.
    void SetRadius(float radius) { m_size.x = radius; }
    float GetRadius() const { return m_size.x; }
    const glm::vec3& GetSize() const { return m_size; }
    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }

    const glm::mat4& GetRotation() const { return m_rotation; }
    const glm::vec3& GetPosition() const { return m_position; }

    // Rotation in columns 0 to 2; column 3 stays (0, 0, 0, 1).
    glm::mat4 m_rotation{1.0f};
    glm::vec3 m_position{0.0f};
    // A disabled object is never found by the scene.
    bool m_enabled = true;
    bool m_grabbed = false;
    // Set by the controller that moves the object; the owner clears it once it has
    // taken the new placement.
    bool m_moved = false;
    bool m_hovered[2] = {false, false};
    bool m_grabStarted = false;
    // The controller vibrates when a hand starts hovering or grabbing the object.
    bool m_hapticFeedback = true;
    // Preferred by ObjectScene::FindNearest over lower priorities.
    int m_priority = 0;

    Callback m_onGrab;
    Callback m_onRelease;
    Callback m_onDeselect;
    HandCallback m_onHoverBegin;
    HandCallback m_onHoverEnd;

protected:
    explicit InteractiveObject(const glm::vec3& size) : m_size(size) {}

    // A box's size; x is a sphere's radius.
    glm::vec3 m_size;
    // Only boxes carry a scale.
    float m_scale = 1.0f;
};

using InteractiveObjectPtr = std::shared_ptr<InteractiveObject>;

// A sphere around its position (radius 0.1 until set).
class InteractiveSphere : public InteractiveObject
{
public:
    InteractiveSphere() : InteractiveObject(glm::vec3(0.1f, 0.0f, 0.0f)) {}

    glm::mat4 GetTransform() const override;
    void SetTransform(const glm::mat4& transform) override;
    bool Contains(const glm::vec3& point, float tolerance) const override;
    bool IsBox() const override { return false; }
    bool IsGrabbable() const override { return true; }
};

// A sphere that grabbing does not move: a button, not a handle.
class InteractiveFixedSphere final : public InteractiveSphere
{
public:
    bool IsGrabbable() const override { return false; }
};

// A box spanning 0 to its size on each axis of its frame, before its scale.
class InteractiveBox : public InteractiveObject
{
public:
    InteractiveBox() : InteractiveObject(glm::vec3(0.0f)) {}

    glm::mat4 GetTransform() const override;
    // The mean length of the first three columns becomes the scale; the rotation
    // keeps no scale.
    void SetTransform(const glm::mat4& transform) override;
    // The signed distance to the box, in its unscaled frame, within 0.05 of the
    // tolerance. The enabled flag is left to the scene.
    bool Contains(const glm::vec3& point, float tolerance) const override;
    bool IsBox() const override { return true; }
    bool IsGrabbable() const override { return true; }
};
