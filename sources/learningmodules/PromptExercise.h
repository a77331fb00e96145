#pragma once

#include "learningmodules/IExercise.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>

class InteractiveObject;

namespace TQ
{
class Texture;
}

// Read a text panel and press "Continue".
class PromptExercise final : public IExercise
{
public:
    PromptExercise();
    PromptExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points);

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }
    void Stop() override;
    void Complete() override;

    // Renders the button's label text into its texture.
    void CreateLabel(const std::string& text);

    // The "Continue" button while the exercise is prepared; null before.
    const std::shared_ptr<InteractiveObject>& GetButton() const { return m_button; }
    const std::string& GetSceneKey() const { return m_sceneKey; }

private:
    glm::vec3 ButtonPosition() const;
    void RemoveButton();

    std::shared_ptr<InteractiveObject> m_button;
    std::shared_ptr<TQ::Texture> m_label;
    glm::ivec2 m_labelSize{0, 0};
    // The object-scene key of the button.
    std::string m_sceneKey;
    // Lives as long as this exercise; the button's click callback holds it weakly.
    std::shared_ptr<char> m_alive;
};
