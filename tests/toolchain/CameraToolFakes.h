#pragma once

#include "toolchain/components/cameratool/CameraToolHost.h"

#include "capture/CaptureReciever.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/DisplayViews.h"
#include "taskmanager/taskmanager.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// Keeps the answers of the prompt last laid out, as the menus do; a test clicks them.
struct ClickablePresenter : IPromptPresenter
{
    void ShowPrompt(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::function<void()>& first, const std::function<void()>& second,
                    const std::function<void()>& third, const std::shared_ptr<TQ::Texture>&) override
    {
        ++shown;
        answers[0] = first;
        answers[1] = second;
        answers[2] = third;
    }
    // 0 "Show on TV", 1 "Cancel", 2 "Save".
    void Click(int answer)
    {
        const std::function<void()> chosen = answers[answer];
        if (chosen)
            chosen();
    }
    int shown = 0;
    std::function<void()> answers[3];
};

struct SilentViews : IDisplayViews
{
    void SetViewVisible(int, bool) override {}
};

// What the application answers the camera tool, shared by every hand that uses it,
// recording what the tool asks. The menus-dirty pair, the prompt and the last
// capture are one, as in Core.
struct CameraWorld
{
    ClickablePresenter presenter;
    SilentViews views;
    ConfirmationPrompt prompt{presenter, views};
    GeometryRenderer renderer{0};
    std::vector<std::string> hudMessages;
    std::vector<std::string> menuMessages;
    bool hasProject = false;
    int cardsCreated = 0;
    std::vector<std::pair<std::string, Raster>> savedCards;
    // What SaveCard answers; empty: the store refused at once.
    std::string cardAnswer = "project\\2026-01-02_03-04-05.png";
    // What the save tells once its job has run.
    bool cardStored = true;
    std::vector<std::shared_ptr<CaptureReciever>> receivers;
    Raster lastCapture;
    std::pair<bool, bool> menusDirty{false, false};
    std::vector<Raster> tvPictures;
    std::vector<std::pair<std::string, std::vector<char>>> sharedImages;
    std::vector<bool> regionBoxes;
    bool loggedIn = false;
    bool autoBind = false;
    std::string userId = "user";
    std::string adminId;
    std::mutex uploadsMutex;
    std::vector<std::pair<std::string, std::string>> uploads;
    bool headset = false;
    glm::vec3 head{0.0f, 0.0f, 1.6f};
    glm::mat4 world{1.0f};
};

class FakeCameraHost : public ICameraToolHost
{
public:
    explicit FakeCameraHost(CameraWorld& world) : m_world(world) {}

    ConfirmationPrompt* GetPrompt() override { return &m_world.prompt; }
    void ShowHudMessage(const std::string& text, int durationMs, float scale) override
    {
        m_world.hudMessages.push_back(text + " " + std::to_string(durationMs) + " " + std::to_string(scale));
    }
    void ShowMenuMessage(const std::string& text, float seconds) override
    {
        m_world.menuMessages.push_back(text + " " + std::to_string(seconds));
    }
    bool HasCurrentProject() const override { return m_world.hasProject; }
    bool CreateCard(CardRecord& card) override
    {
        card = CardRecord();
        card.m_projectName = "project";
        ++m_world.cardsCreated;
        return true;
    }
    // Answers on the frame thread after a worker's job, as the card store does.
    std::string SaveCard(const CardRecord& card, const Raster& picture, std::function<void(bool)> stored) override
    {
        if (m_world.cardAnswer.empty())
            return {};
        const bool answer = m_world.cardStored;
        if (answer)
            m_world.savedCards.emplace_back(card.m_projectName, picture);
        TaskManager::GetInstance().PushFront(new Task([answer, stored](Task::OnComplete& onComplete) {
            onComplete = [answer, stored] { stored(answer); };
        }));
        return m_world.cardAnswer;
    }
    bool InstallCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) override
    {
        m_world.receivers.push_back(std::move(receiver));
        return true;
    }
    Raster GetLastCapture() const override { return m_world.lastCapture; }
    std::pair<bool, bool> GetAreMenusDirty() const override { return m_world.menusDirty; }
    void SetAreMenusDirty(std::pair<bool, bool> dirty) override { m_world.menusDirty = dirty; }
    void DisplayOnTV(const Raster& picture) override { m_world.tvPictures.push_back(picture); }
    void ShareSupplementalImage(const std::string& name, TQ::FileHandle image) override
    {
        std::vector<char> bytes;
        if (image.Valid())
        {
            image.Seek(0);
            bytes.resize(image.GetSize());
            if (!bytes.empty())
                image.Read(bytes.data(), bytes.size());
        }
        m_world.sharedImages.emplace_back(name, bytes);
    }
    void SetRegionBoxesDrawn(bool drawn) override { m_world.regionBoxes.push_back(drawn); }
    bool IsLoggedIn() const override { return m_world.loggedIn; }
    bool GetAutoBindSteamVR() const override { return m_world.autoBind; }
    std::string GetUserID() const override { return m_world.userId; }
    std::string GetAdminID() const override { return m_world.adminId; }
    void AddUploadTask(const std::string& localFile, const std::string& key) override
    {
        std::lock_guard<std::mutex> lock(m_world.uploadsMutex);
        m_world.uploads.emplace_back(localFile, key);
    }
    bool IsHeadsetActive() const override { return m_world.headset; }
    glm::vec3 GetHeadPosition() const override { return m_world.head; }
    glm::mat4 GetWorldMatrix() const override { return m_world.world; }
    GeometryRenderer* GetGeometryRenderer() override { return &m_world.renderer; }

private:
    CameraWorld& m_world;
};
} // namespace ZvTest
