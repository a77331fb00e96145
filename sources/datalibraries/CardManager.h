#pragma once

#include "datalibraries/CardRecord.h"
#include "hostcallback/HostCallback.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/mat4x4.hpp>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace leveldb
{
class DB;
}

class ICardRestoreHost;
class IRestoredProject;
class MenuStateMachine;
class VolumeLibrary;

// What a card captures of the live session: the viewer and the open projects.
class ICardCaptureSource
{
public:
    struct ProjectView
    {
        std::string name;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float scale = 1.0f;
        bool isVoxelProject = false;
        int32_t currentFrame = -1;
        std::string renderSettings; // the render schemes as JSON text
    };

    virtual ~ICardCaptureSource() = default;
    virtual glm::vec3 GetHeadPosition() const = 0;
    virtual glm::mat4 GetWorldMatrix() const = 0;
    virtual bool GetCurrentProject(ProjectView& view) const = 0;
    virtual bool GetAttachedProject(ProjectView& view) const = 0;
    // Whether the user is to be told that the card store could not be opened.
    virtual bool ShouldReportUnavailableStore() const = 0;
};

// Turns a card's picture into files and PNG bytes.
class ICardPictureWriter
{
public:
    virtual ~ICardPictureWriter() = default;
    // Writes the picture as a PNG file in the user's pictures folder, in the background.
    virtual void WritePngFile(const Raster& picture, const std::string& relativeName) = 0;
    // Writes the picture as a new PNG file in the user's pictures folder now; true
    // only when the whole file is there. A file that is not whole is removed.
    virtual bool WritePngFileNow(const Raster& picture, const std::string& relativeName) = 0;
    // Removes a picture file written before.
    virtual void RemovePngFile(const std::string& relativeName) = 0;
    virtual std::string EncodePng(const Raster& picture) = 0;
    virtual Raster Resize(const Raster& picture, int width, int height) = 0;
};

// The card store: saved views in the LevelDB store "cards" of the local
// application-data folder, keyed by project name, "::" and card id.
class CardManager
{
public:
    explicit CardManager(ICardCaptureSource* source = nullptr, ICardPictureWriter* pictures = nullptr);
    ~CardManager();
    CardManager(const CardManager&) = delete;
    CardManager& operator=(const CardManager&) = delete;

    bool IsStoreOpen() const { return m_db != nullptr; }

    CardRecord CreateCard();
    // Returns the picture's file name at once; the card is stored in the background.
    // A picture never replaces another: a name already taken in that second gets "-2",
    // "-3", ... before ".png". Empty, with nothing stored, when every name is taken,
    // and (logged) for a picture when the store has no picture writer.
    std::string SaveCard(CardRecord card, Raster picture);
    // The same, and tells on the frame thread whether it was stored: true only when the
    // picture file was written whole and the card is in the store; after false neither
    // is kept. Nothing is told when the returned name is empty.
    std::string SaveCard(CardRecord card, Raster picture, std::function<void(bool stored)> done);
    bool SaveCardToDB(const std::string& project, const std::string& id, const CardRecord& card);
    static bool SaveCardToFile(const CardRecord& card, const std::string& path);
    CardRecord GetCard(const std::string& project, const std::string& id);
    ProjectCards GetProjectCards(const std::string& project);
    bool DeleteCard(const std::string& project, const std::string& id);
    static CardRecord GetSupplementalCard(const std::string& path);

    std::pair<bool, CardRecord> GetIsRestoringSharedCard() const;
    void SetIsRestoringSharedCard(bool restoring);
    void SetSharedCard(bool restoring, const CardRecord& card);

    // What a restore works on; without it a restore does nothing.
    void SetRestoreContext(ICardRestoreHost* host, VolumeLibrary* library, MenuStateMachine* menus);
    // Restores the card on the main thread, attaching the named project beside it.
    void RestoreState(CardRecord card, const std::string& attachedProject);
    // Restores the card on the main thread; while the session's projects differ
    // from the card's they are announced first, and a connected client waits for
    // the session unless this restore carries out a pending shared one.
    void RestoreState(CardRecord card, bool isSharedRestore = false, bool isPlaceholder = false);

    void RefreshProjectTreeView();
    void RefreshPresentationTreeView();
    void SetCardSavedCallback(IHostCallback* callback) { m_cardSavedCallback = callback; }
    void SetRefreshProjectInfoCallback(IHostCallback* callback) { m_refreshProjectInfoCallback = callback; }
    void SetRefreshProjectTreeViewCallback(IHostCallback* callback) { m_refreshProjectTreeViewCallback = callback; }
    void SetRefreshPresentationTreeViewCallback(IHostCallback* callback)
    {
        m_refreshPresentationTreeViewCallback = callback;
    }
    IHostCallback* GetRefreshProjectInfoCallback() const { return m_refreshProjectInfoCallback.Get(); }
    void CreateTest() {}

    // A new card id: a random version-4 UUID as 32 lower-case hexadecimal digits.
    static std::string MakeCardId();

private:
    // Enough for a burst of pictures in one second.
    static constexpr int kMaxPicturesPerSecond = 1000;

    // The picture's name, relative to the pictures folder, in the project's folder:
    // one that is neither on disk nor handed out before (its file is written later).
    std::string ReservePictureName(const std::string& folder);
    // Both forms of SaveCard: the told one writes the picture inside the job.
    std::string QueueSave(CardRecord card, Raster picture, bool told, std::function<void(bool)> done);
    // Puts the card into the store under a new id; false, logged with the project's
    // name, when the store did not take it.
    bool StoreSavedCard(const CardRecord& card);
    void RunNamedRestore(const CardRecord& card, const std::string& attachedProject);
    void RunFlaggedRestore(const CardRecord& card, bool isSharedRestore, bool isPlaceholder);
    void AnnounceProjects(const std::string& opened, const std::string& attached);
    void ApplyCard(const CardRecord& card, IRestoredProject& project, const std::string& unposedName, bool resetPosition);
    void AlignWorldToCard(const CardRecord& card);
    void FinishRestore();

    // Work queued for later frames or run on a worker must not outlive the manager:
    // queued jobs see the token expire, the destructor waits for saves in flight.
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);
    std::mutex m_pendingSavesMutex;
    std::condition_variable m_pendingSavesDone;
    int m_pendingSaves = 0;
    // The picture names handed out, kept under the same mutex.
    std::set<std::string> m_pictureNames;
    ICardCaptureSource* m_source;
    ICardRestoreHost* m_restoreHost = nullptr;
    VolumeLibrary* m_library = nullptr;
    MenuStateMachine* m_menus = nullptr;
    // The pending shared restore is written by callers and by the restore jobs.
    mutable std::mutex m_sharedCardMutex;
    ICardPictureWriter* m_pictures;
    std::unique_ptr<leveldb::DB> m_db;
    bool m_isRestoringSharedCard = false;
    CardRecord m_sharedCard;
    HostCallbackRef m_cardSavedCallback;
    HostCallbackRef m_refreshProjectInfoCallback;
    HostCallbackRef m_refreshProjectTreeViewCallback;
    HostCallbackRef m_refreshPresentationTreeViewCallback;
};
