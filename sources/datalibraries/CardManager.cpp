#include "datalibraries/CardManager.h"

#include "datalibraries/SafeFileName.h"
#include "misc/Base64.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <glm/gtc/quaternion.hpp>
#include <leveldb/db.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <utility>

namespace
{
std::string Key(const std::string& project, const std::string& id)
{
    return project + "::" + id;
}

CardRecord ReadCard(const std::string& bytes)
{
    CardRecord card;
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), {});
    TQSerialisation::ReadCardRecord(file, card);
    return card;
}

std::string LocalTitle()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof(text), "%04u%02u%02u%02u%02u%02u", unsigned(local.tm_year + 1900),
                  unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min),
                  unsigned(local.tm_sec));
    return text;
}

// One card save in flight, from SaveCard until its job has run or the pool has
// dropped it unrun; the manager's destructor waits until none is left.
class PendingSave
{
public:
    PendingSave(std::mutex& mutex, std::condition_variable& done, int& count)
        : m_mutex(mutex), m_done(done), m_count(count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
    }
    ~PendingSave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_count;
        m_done.notify_all();
    }
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

private:
    std::mutex& m_mutex;
    std::condition_variable& m_done;
    int& m_count;
};

void Place(const ICardCaptureSource::ProjectView& view, glm::vec3& position, glm::quat& rotation, glm::vec3& scale)
{
    position = view.translation;
    rotation = view.rotation;
    scale = glm::vec3(view.scale);
}
} // namespace

CardManager::CardManager(ICardCaptureSource* source, ICardPictureWriter* pictures)
    : m_source(source), m_pictures(pictures)
{
    const std::string folder =
        TQ::FileSystem::GetNativePathString(TQ::FileSystem::GetAbsolutePath("cards", TQ::Location::LocalAppData));
    // On a fresh machine the application-data folder itself may not exist yet;
    // the store creates only its own last folder.
    boost::system::error_code ignored;
    boost::filesystem::create_directories(boost::filesystem::path(folder).parent_path(), ignored);
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options, folder, &db);
    if (status.ok())
    {
        m_db.reset(db);
        return;
    }
    // The store takes one program at a time: a second running Zovista finds it locked.
    if (status.IsIOError() && status.ToString().find("LOCK") != std::string::npos)
        LogMessage(LogError,
                   "The cards store %s is in use by another running Zovista: this one can neither show nor save "
                   "cards until the other has ended (%s)",
                   folder.c_str(), status.ToString().c_str());
    else
        LogMessage(LogError, "Cannot open the cards store %s: %s", folder.c_str(), status.ToString().c_str());
    if (m_source && m_source->ShouldReportUnavailableStore())
        NotificationMessage("Zovista can't seem to access your cards. Card features will be disabled for now, and "
                            "pictures taken in Zovista will just be saved in your user pictures directory.");
}

CardManager::~CardManager()
{
    // A save job uses the manager, its store and its picture writer to its end, so
    // the manager outlives every one of them however long they take.
    std::unique_lock<std::mutex> lock(m_pendingSavesMutex);
    const auto idle = [this]() { return m_pendingSaves == 0; };
    if (!m_pendingSavesDone.wait_for(lock, std::chrono::seconds(10), idle))
    {
        LogMessage(LogWarning, "Waiting for %d card saves to finish before the cards store closes", m_pendingSaves);
        m_pendingSavesDone.wait(lock, idle);
    }
}

CardRecord CardManager::CreateCard()
{
    CardRecord card;
    if (!m_source)
        return card;
    ICardCaptureSource::ProjectView current;
    if (!m_source->GetCurrentProject(current))
        return card;
    card.m_user_position = m_source->GetHeadPosition();
    card.m_user_rotation = glm::quat_cast(m_source->GetWorldMatrix());
    card.m_hasPose = true;
    Place(current, card.m_scene_position, card.m_scene_rotation, card.m_scene_scale);
    card.m_title = LocalTitle();
    card.m_description = "No Description";
    card.m_projectName = current.name;
    if (current.isVoxelProject)
    {
        card.m_currentFrame = current.currentFrame;
        card.m_shaderSettings = current.renderSettings;
    }
    ICardCaptureSource::ProjectView attached;
    if (m_source->GetAttachedProject(attached))
    {
        card.m_has_2 = true;
        Place(attached, card.m_position_2, card.m_rotation_2, card.m_scale_2);
        card.m_projectName_2 = attached.name;
        if (attached.isVoxelProject)
            card.m_shaderSettings_2 = attached.renderSettings;
    }
    return card;
}

std::string CardManager::MakeCardId()
{
    std::string id = boost::uuids::to_string(boost::uuids::random_generator()());
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

std::string CardManager::ReservePictureName(const std::string& folder)
{
    const std::string stamp = TQ::FileSystem::GenDateTimeSecStr();
    std::lock_guard<std::mutex> lock(m_pendingSavesMutex);
    for (int attempt = 1; attempt <= kMaxPicturesPerSecond; ++attempt)
    {
        const std::string file = attempt == 1 ? stamp + ".png" : stamp + "-" + std::to_string(attempt) + ".png";
        const std::string name = folder + "\\" + file;
        boost::system::error_code error;
        const boost::filesystem::path local =
            TQ::FileSystem::GetAbsolutePath(folder + "/" + file, TQ::Location::UserPictures);
        if (m_pictureNames.count(name) || boost::filesystem::exists(local, error))
            continue;
        m_pictureNames.insert(name);
        return name;
    }
    LogMessage(LogError, "The card picture is not saved: every name of %s in %s is taken", stamp.c_str(),
               folder.c_str());
    return {};
}

std::string CardManager::SaveCard(CardRecord card, Raster picture)
{
    return QueueSave(std::move(card), std::move(picture), false, {});
}

std::string CardManager::SaveCard(CardRecord card, Raster picture, std::function<void(bool stored)> done)
{
    return QueueSave(std::move(card), std::move(picture), true, std::move(done));
}

bool CardManager::StoreSavedCard(const CardRecord& card)
{
    bool stored = false;
    try
    {
        stored = SaveCardToDB(card.m_projectName, MakeCardId(), card);
    }
    catch (const std::exception& error)
    {
        // No id, no card: nothing half-stored.
        LogMessage(LogError, "The card of project %s is not stored: %s", card.m_projectName.c_str(), error.what());
        return false;
    }
    if (!stored)
        LogMessage(LogError, "The card store did not take the card of project %s", card.m_projectName.c_str());
    return stored;
}

std::string CardManager::QueueSave(CardRecord card, Raster picture, bool told, std::function<void(bool)> done)
{
    // Stored without its picture file and both encodings, the card would still be
    // reported as saved.
    if (!m_pictures && picture.Valid())
    {
        LogMessage(LogError, "The card of project %s is not saved: this card store has no picture writer",
                   card.m_projectName.c_str());
        return {};
    }
    // The project name becomes a folder of the pictures location: one component only.
    const std::string name = ReservePictureName(DataLibraries::SafeFileName(card.m_projectName));
    if (name.empty())
        return {};
    auto pending = std::make_shared<PendingSave>(m_pendingSavesMutex, m_pendingSavesDone, m_pendingSaves);
    const std::weak_ptr<char> alive = m_lifetime;
    TaskManager::GetInstance().PushFront(new Task([this, card, picture, name, alive, pending, told,
                                                   done = std::move(done)](Task::OnComplete& onComplete) mutable {
        // The save ends with this scope however the job ends; a job that never runs
        // ends it when the pool drops it.
        const std::shared_ptr<PendingSave> finished = std::move(pending);
        const bool drawn = m_pictures && picture.Valid();
        // The told form writes the file here, so that it knows the file is whole.
        bool written = false;
        if (drawn && told)
            written = m_pictures->WritePngFileNow(picture, name);
        else if (drawn)
            m_pictures->WritePngFile(picture, name);
        if (told && !written)
            LogMessage(LogError, "The picture %s of project %s was not written; its card is not stored", name.c_str(),
                       card.m_projectName.c_str());
        if (drawn && (written || !told))
        {
            const std::string full = m_pictures->EncodePng(picture);
            card.m_imageDataFull =
                Base64Encode(reinterpret_cast<const unsigned char*>(full.data()), static_cast<unsigned>(full.size()));
            const glm::ivec3 size = picture.GetSize();
            const std::string thumbnail = m_pictures->EncodePng(m_pictures->Resize(picture, size.x / 8, size.y / 8));
            card.m_imageDataThumbnail = Base64Encode(reinterpret_cast<const unsigned char*>(thumbnail.data()),
                                                     static_cast<unsigned>(thumbnail.size()));
        }
        bool stored = false;
        if (!told || written)
            stored = StoreSavedCard(card);
        // A picture whose card is not stored would be found by no card: the told form
        // keeps neither.
        if (told && written && !stored)
            m_pictures->RemovePngFile(name);
        onComplete = [this, alive, told, outcome = written && stored, done = std::move(done)]() {
            if (!alive.expired() && m_cardSavedCallback)
                m_cardSavedCallback->PerformVoidCallback();
            if (told && done)
                done(outcome);
        };
    }));
    return name;
}

bool CardManager::SaveCardToDB(const std::string& project, const std::string& id, const CardRecord& card)
{
    if (!m_db)
        return false;
    auto memory = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(memory, {});
    TQSerialisation::WriteCardRecord(file, card);
    const leveldb::Slice value(memory->GetPointer(), file.GetSize());
    return m_db->Put(leveldb::WriteOptions(), Key(project, id), value).ok();
}

bool CardManager::SaveCardToFile(const CardRecord& card, const std::string& path)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
        return false;
    TQSerialisation::WriteCardRecord(file, card);
    return true;
}

CardRecord CardManager::GetCard(const std::string& project, const std::string& id)
{
    if (!m_db)
        return CardRecord();
    std::string value;
    if (!m_db->Get(leveldb::ReadOptions(), Key(project, id), &value).ok())
        return CardRecord();
    return ReadCard(value);
}

ProjectCards CardManager::GetProjectCards(const std::string& project)
{
    ProjectCards cards;
    if (!m_db)
        return cards;
    // A key is the project's name, "::" and the card id; the name itself may hold ':'.
    const std::string prefix = project + "::";
    std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(leveldb::ReadOptions()));
    for (it->Seek(project); it->Valid(); it->Next())
    {
        const std::string key = it->key().ToString();
        if (key.compare(0, prefix.size(), prefix) == 0)
        {
            try
            {
                cards[key.substr(prefix.size())] = ReadCard(it->value().ToString());
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "Skipped the damaged card %s: %s", key.c_str(), error.what());
            }
            continue;
        }
        if (!cards.empty())
            break;
        // Keys of longer names that begin with this one sort before this project's
        // keys when the next byte is below ':'.
        if (key.compare(0, project.size(), project) != 0)
            break;
    }
    return cards;
}

bool CardManager::DeleteCard(const std::string& project, const std::string& id)
{
    if (!m_db)
        return false;
    return m_db->Delete(leveldb::WriteOptions(), Key(project, id)).ok();
}

CardRecord CardManager::GetSupplementalCard(const std::string& path)
{
    CardRecord card;
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (file.Valid())
        TQSerialisation::ReadCardRecord(file, card);
    return card;
}

std::pair<bool, CardRecord> CardManager::GetIsRestoringSharedCard() const
{
    std::lock_guard<std::mutex> lock(m_sharedCardMutex);
    return {m_isRestoringSharedCard, m_sharedCard};
}

void CardManager::SetIsRestoringSharedCard(bool restoring)
{
    SetSharedCard(restoring, CardRecord());
}

void CardManager::SetSharedCard(bool restoring, const CardRecord& card)
{
    std::lock_guard<std::mutex> lock(m_sharedCardMutex);
    m_isRestoringSharedCard = restoring;
    m_sharedCard = card;
}

void CardManager::RefreshProjectTreeView()
{
    if (m_refreshProjectTreeViewCallback)
        m_refreshProjectTreeViewCallback->PerformVoidCallback();
}

void CardManager::RefreshPresentationTreeView()
{
    if (m_refreshPresentationTreeViewCallback)
        m_refreshPresentationTreeViewCallback->PerformVoidCallback();
}
