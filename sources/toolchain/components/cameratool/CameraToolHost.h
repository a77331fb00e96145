#pragma once

#include "datalibraries/CardRecord.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class CaptureReciever;
class ConfirmationPrompt;
class GeometryRenderer;
class Tool;

// What the camera tool asks of the application: the prompt, messages, the card
// store, the capture manager, the room's TV, the shared image, the region boxes of
// the open projects, the account and the upload queue. Frame thread only, except
// AddUploadTask.
class ICameraToolHost
{
public:
    virtual ~ICameraToolHost() = default;

    // The one confirmation prompt; null where there is none.
    virtual ConfirmationPrompt* GetPrompt() = 0;
    virtual void ShowHudMessage(const std::string& text, int durationMs, float scale) = 0;
    // A message on the menus, hidden after the given seconds.
    virtual void ShowMenuMessage(const std::string& text, float seconds) = 0;

    virtual bool HasCurrentProject() const = 0;
    // A card of the current view; false without a card store.
    virtual bool CreateCard(CardRecord& card) = 0;
    // Stores the card with the picture and answers on the frame thread whether both
    // were stored. Returns the picture's path relative to the pictures folder at once;
    // empty, with no answer to come, when the store refused at once.
    virtual std::string SaveCard(const CardRecord& card, const Raster& picture,
                                 std::function<void(bool stored)> stored) = 0;

    // Installs the receiver of the next off-screen frame; false without a capture manager.
    virtual bool InstallCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) = 0;
    virtual Raster GetLastCapture() const = 0;
    // Hand 1's flag first, hand 0's second.
    virtual std::pair<bool, bool> GetAreMenusDirty() const = 0;
    virtual void SetAreMenusDirty(std::pair<bool, bool> dirty) = 0;

    virtual void DisplayOnTV(const Raster& picture) = 0;
    virtual void ShareSupplementalImage(const std::string& name, TQ::FileHandle image) = 0;
    // The region bounding boxes of the current and the attached project.
    virtual void SetRegionBoxesDrawn(bool drawn) = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual bool GetAutoBindSteamVR() const = 0;
    virtual std::string GetUserID() const = 0;
    virtual std::string GetAdminID() const = 0;
    // Queues the local file for the user's cloud storage under the key. Any thread.
    virtual void AddUploadTask(const std::string& localFile, const std::string& key) = 0;

    // Whether a headset drives the view.
    virtual bool IsHeadsetActive() const = 0;
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual glm::mat4 GetWorldMatrix() const = 0;
    // Null where nothing is drawn.
    virtual GeometryRenderer* GetGeometryRenderer() = 0;
};

// The host through the tool's Core; what Core lacks is skipped or answered neutrally.
class CoreCameraToolHost : public ICameraToolHost
{
public:
    explicit CoreCameraToolHost(Tool* tool) : m_tool(tool) {}

    ConfirmationPrompt* GetPrompt() override;
    void ShowHudMessage(const std::string& text, int durationMs, float scale) override;
    void ShowMenuMessage(const std::string& text, float seconds) override;
    bool HasCurrentProject() const override;
    bool CreateCard(CardRecord& card) override;
    std::string SaveCard(const CardRecord& card, const Raster& picture,
                         std::function<void(bool stored)> stored) override;
    bool InstallCaptureReceiver(std::shared_ptr<CaptureReciever> receiver) override;
    Raster GetLastCapture() const override;
    std::pair<bool, bool> GetAreMenusDirty() const override;
    void SetAreMenusDirty(std::pair<bool, bool> dirty) override;
    void DisplayOnTV(const Raster& picture) override;
    void ShareSupplementalImage(const std::string& name, TQ::FileHandle image) override;
    void SetRegionBoxesDrawn(bool drawn) override;
    bool IsLoggedIn() const override;
    bool GetAutoBindSteamVR() const override;
    std::string GetUserID() const override;
    std::string GetAdminID() const override;
    void AddUploadTask(const std::string& localFile, const std::string& key) override;
    bool IsHeadsetActive() const override;
    glm::vec3 GetHeadPosition() const override;
    glm::mat4 GetWorldMatrix() const override;
    GeometryRenderer* GetGeometryRenderer() override;

private:
    Tool* m_tool;
};
