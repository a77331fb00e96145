#pragma once

#include "menustates/MenuDisplay.h"

#include <glm/vec3.hpp>

#include <set>
#include <utility>
#include <string>
#include <vector>

namespace ZvTest
{
// A display that records what is drawn on it. Its visible and locked views may be
// another object's sets, so that a fake host and its display agree.
class FakeMenuDisplay : public IMenuDisplay
{
public:
    struct Ray
    {
        glm::vec3 origin;
        glm::vec3 direction;
        int controller;
        bool menuOpen;
        bool flag2;
    };

    FakeMenuDisplay() = default;
    FakeMenuDisplay(std::set<int>* visible, std::set<int>* locked) : visibleViews(visible), lockedViews(locked) {}

    bool IsViewVisible(int view) const override { return visibleViews->count(view) != 0; }
    bool IsViewLocked(int view) const override { return lockedViews->count(view) != 0; }
    GUILayoutContext GetSurface(int) const override { return surface; }
    float GetPixelDensity() const override { return pixelDensity; }
    void Bind(int view) override
    {
        log.push_back("Bind " + std::to_string(view));
        rendered.push_back(view);
    }
    void UnBind() override { log.push_back("UnBind"); }
    glm::mat4 GetProjectionMatrix(int) const override { return glm::mat4(1.0f); }
    void DrawCursor(int view) override { log.push_back("Cursor " + std::to_string(view)); }
    void TrigerFadeOut() override { log.push_back("Fade"); }
    void Draw(const TQ::Camera*, bool menuOpen, bool skipStencil) override
    {
        log.push_back(std::string("Draw ") + (menuOpen ? "1" : "0") + (skipStencil ? "1" : "0"));
    }
    bool HasHandleMenu() const override { return handleMenu; }
    glm::mat4 GetHandleObjectTransform() const override { return handleTransform; }
    void SetHandleObjectTransform(const glm::mat4& transform) override
    {
        handleTransform = transform;
        handleTransforms.push_back(transform);
    }
    float GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller, bool menuOpen,
                          bool flag2) override
    {
        rays.push_back({origin, direction, controller, menuOpen, flag2});
        return hitDistance[controller & 1];
    }

    std::set<int> ownVisible;
    std::set<int> ownLocked;
    std::set<int>* visibleViews = &ownVisible;
    std::set<int>* lockedViews = &ownLocked;
    GUILayoutContext surface{1.0f, 2.0f, 400, 200, 0.5f, 0.5f};
    float pixelDensity = 144.0f;
    bool handleMenu = false;
    glm::mat4 handleTransform{1.0f};
    std::vector<glm::mat4> handleTransforms;
    float hitDistance[2] = {0.0f, 0.0f};
    std::vector<Ray> rays;
    void ChangeWristMenuWidthHeight(float scale) override { wristScales.push_back(scale); }
    void SetControllers(TQ::VR::IControllerPtr first, TQ::VR::IControllerPtr second) override
    {
        controllers = {first, second};
    }
    void SetRadialTransform(const glm::mat4& transform, bool first) override
    {
        radialTransforms.push_back({transform, first});
    }
    void SetActiveRadialSections(bool first, int bits) override
    {
        log.push_back(std::string("Sections ") + (first ? "1 " : "0 ") + std::to_string(bits));
    }
    void SetSelectedRadial(int section, bool first) override
    {
        log.push_back(std::string("Selected ") + (first ? "1 " : "0 ") + std::to_string(section));
    }

    std::vector<std::string> log;
    std::vector<int> rendered;
    std::vector<float> wristScales;
    std::pair<TQ::VR::IControllerPtr, TQ::VR::IControllerPtr> controllers;
    std::vector<std::pair<glm::mat4, bool>> radialTransforms;
};
} // namespace ZvTest
