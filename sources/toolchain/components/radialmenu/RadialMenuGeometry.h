#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <utility>
#include <vector>

// The arithmetic of the radial menus: which button the thumb picks, how the menu
// stands in the room and where its selection spheres sit.
namespace RadialMenuGeometry
{
// A thumb nearer than this to the pad's centre picks Center.
constexpr float kCenterRadius = 0.33f;
// The selection spheres of button mode: their radius and their distance from the
// opening point along each axis of the menu.
constexpr float kSphereRadius = 0.075f;
constexpr float kSphereSpacing = 0.1f;
// Button mode: the menu closes when the tip goes farther than this from where it opened.
constexpr float kCloseDistance = 0.5f;

// A candidate direction and how well the thumb matches it.
using Score = std::pair<int, float>;

// The best-scoring candidate; of equal scores the later one wins. Center within
// kCenterRadius of the pad's centre.
int PickDirection(const glm::vec2& thumb, const std::vector<Score>& candidates);
// The four-direction menu: Up, Down, Right, Left.
int FourDirectionFromTouchpad(const glm::vec2& thumb);
// The six-direction menu: UpLeft, DownLeft, UpRight, DownRight, Right, Left.
int SixDirectionFromTouchpad(const glm::vec2& thumb);

// The upright orientation of a menu at centre that faces the head: columns right,
// up (0, 0, 1), facing and (0, 0, 0, 1). False, with the orientation untouched, when
// the head is straight above or below the centre (or either is not finite).
bool FacingOrientation(const glm::vec3& centre, const glm::vec3& head, glm::mat4& orientation);
// Touchpad mode: the menu's placement from the controller's world transform and its
// tip in the world; half size, tilted back 60 degrees and lifted above the pad.
glm::mat4 TouchpadMenuTransform(const glm::mat4& controllerWorld, const glm::vec3& tipWorld);
// The centre of a direction's selection sphere for a menu opened at centre.
glm::vec3 SpherePosition(const glm::vec3& centre, const glm::mat4& orientation, int direction);
} // namespace RadialMenuGeometry
