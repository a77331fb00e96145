#include "slides/SupplementalFileManager.h"

#include "capture/ImageEncoding.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "datalibraries/SupplementalLibrary.h"
#include "misc/Base64.h"
#include "presentations/PresentationFile.h"
#include "slides/SlideCards.h"
#include "slides/SlidePicture.h"
#include "slides/SlidesHost.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFile.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <exception>

namespace
{
// The multiplayer client's states the manager tells apart.
constexpr int kSlidesClientConnected = 2;
constexpr int kSlidesClientRecording = 3;
// The narration player's playing and paused states, the presentation player's playing.
constexpr int kSlidesNarrationPlaying = 2;
constexpr int kSlidesNarrationPaused = 3;
constexpr int kSlidesPresentationPlaying = 1;
// Never an image name: the shared name is applied afresh when following resumes.
const char* const kSlidesNotFollowing = "\n";

std::string SlideFileName(const std::string& path)
{
    return boost::filesystem::path(path).filename().string();
}

TQ::FileHandle SlidesMemoryFile(const std::string& bytes)
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(bytes.data(), bytes.size()), {});
}

// The bytes of the first carried file of that name, or nothing.
const PresentationFile::SupplementaryFile* FindCarriedFile(const PresentationFile& presentation,
                                                           const std::string& name)
{
    for (const PresentationFile::SupplementaryFile& file : presentation.files)
        if (file.name == name)
            return &file;
    return nullptr;
}

// The library path of the first file of that kind whose file name is name.
std::string FindLibraryFile(const SupplementalLibrary* library, SupplementalLibrary::SupplementalFileFormat kind,
                            const std::string& name)
{
    if (!library)
        return {};
    const auto files = library->GetFiles();
    const auto found = files.find(kind);
    if (found == files.end())
        return {};
    for (const boost::filesystem::path& path : found->second)
        if (path.filename().string() == name)
            return path.string();
    return {};
}

bool ClimbsOut(const boost::filesystem::path& path)
{
    for (const boost::filesystem::path& part : path)
        if (part == "..")
            return true;
    return false;
}

// A file name of its own for each picture a worker prepares.
std::string SendScratchName()
{
    static std::atomic<unsigned> s_counter{0};
    return "_zvcThumbnailSend" + std::to_string(s_counter.fetch_add(1)) + ".png";
}
} // namespace

SupplementalFileManager::SupplementalFileManager(ISlidesHost& host)
    : m_host(host), m_alive(std::make_shared<int>(0))
{
    m_slideIndex = GetActiveCount();
}

SupplementalFileManager::~SupplementalFileManager() = default;

int32_t SupplementalFileManager::GetActiveCount() const
{
    const SupplementalLibrary* library = m_host.GetSupplementalLibrary();
    return library ? static_cast<int32_t>(library->GetActiveFilesList().size()) : 0;
}

void SupplementalFileManager::SetDisplayImage(const std::string& path)
{
    m_host.RequireSupplementalFile(SlideFileName(path));
    if (!path.empty())
    {
        const boost::filesystem::path library(path);
        if (library.is_absolute() || ClimbsOut(library))
        {
            LogMessage(LogWarning, "The slide path %s leads outside the program-data folder", path.c_str());
            return;
        }
        boost::system::error_code error;
        const boost::filesystem::path absolute = TQ::FileSystem::GetAbsolutePath(path, TQ::Location::ProgramData);
        if (!boost::filesystem::exists(absolute, error) && !error)
            return;
        if (error == boost::system::errc::no_such_file_or_directory)
            return;
    }
    switch (SupplementalLibrary::GetFileFormat(path))
    {
    case SupplementalLibrary::PNG:
        DisplayPicture(path);
        break;
    case SupplementalLibrary::ZVC:
        if (m_host.GetMultiplayerState() == kSlidesClientConnected)
        {
            SendCardPicture(path);
            break;
        }
        m_displayImageName = SlideFileName(path);
        ShowCardPicture(path);
        break;
    default:
        ClearDisplay();
        break;
    }
}

void SupplementalFileManager::DisplayPicture(const std::string& path)
{
    if (m_host.GetMultiplayerState() == kSlidesClientConnected)
    {
        SendPicture(path);
        return;
    }
    if (path.empty())
    {
        ClearDisplay();
        return;
    }
    m_displayImageName = SlideFileName(path);
    ShowPicture(m_displayImageName);
}

boost::filesystem::path SupplementalFileManager::TakeSharedPicture()
{
    TQ::FileHandle shared = m_host.GetSharedImage();
    const std::string bytes = shared.Valid() ? [&] {
        shared.Seek(0);
        return shared.ReadAll();
    }()
                                             : std::string();
    if (bytes.empty())
        return {};
    return SlidePicture::WriteProgramDataFile(kSharedPictureFile, bytes);
}

void SupplementalFileManager::ShowPicture(const std::string& name)
{
    boost::filesystem::path picture;
    if (m_host.GetPresentationState() == kSlidesPresentationPlaying)
    {
        const PresentationFile presentation = m_host.GetCurrentPresentation();
        if (const auto* carried = FindCarriedFile(presentation, name))
        {
            const std::string bytes = carried->file.Valid() ? [&] {
                carried->file.Seek(0);
                return carried->file.ReadAll();
            }()
                                                            : std::string();
            if (bytes.empty())
                return;
            picture = SlidePicture::WriteProgramDataFile(kSharedPictureFile, bytes);
        }
    }
    else
    {
        const std::string found = FindLibraryFile(m_host.GetSupplementalLibrary(), SupplementalLibrary::PNG, name);
        if (!found.empty())
            picture = TQ::FileSystem::GetAbsolutePath(found, TQ::Location::ProgramData);
    }
    if (picture.empty())
        picture = TakeSharedPicture();
    if (picture.empty())
        return;
    if (ShowFile(picture))
        RecordShown(name);
}

void SupplementalFileManager::ShowCardPicture(const std::string& name)
{
    boost::filesystem::path picture;
    bool damaged = false;
    if (m_host.GetPresentationState() == kSlidesPresentationPlaying)
    {
        const PresentationFile presentation = m_host.GetCurrentPresentation();
        if (const auto* carried = FindCarriedFile(presentation, name))
        {
            CardRecord card;
            if (SlideCards::ReadCarriedCard(carried->file, card))
                picture = SlideCards::WritePicture(card.m_imageDataFull, kCardPictureFile);
            damaged = picture.empty();
        }
    }
    else
    {
        const std::string found =
            FindLibraryFile(m_host.GetSupplementalLibrary(), SupplementalLibrary::ZVC, SlideFileName(name));
        if (!found.empty())
        {
            CardRecord card;
            if (SlideCards::ReadLibraryCard(found, card))
                picture = SlideCards::WritePicture(card.m_imageDataFull, kCardPictureFile);
            damaged = picture.empty();
        }
    }
    if (damaged)
    {
        // A damaged card, or one without a picture, shows no slide.
        ClearDisplay();
        return;
    }
    if (picture.empty())
        picture = TakeSharedPicture();
    if (picture.empty())
        return;
    if (ShowFile(picture))
        RecordShown(name);
}

bool SupplementalFileManager::ShowFile(const boost::filesystem::path& absolutePath)
{
    const Raster picture = SlidePicture::ReadPng(absolutePath);
    if (!picture.Valid())
    {
        LogMessage(LogWarning, "The slide picture %s does not decode", absolutePath.string().c_str());
        return false;
    }
    m_host.DisplayRaster(SlidePicture::FrameThreeByTwo(picture.MirrorY()), true);
    return true;
}

void SupplementalFileManager::RecordShown(const std::string& name)
{
    if (m_host.GetMultiplayerState() == kSlidesClientRecording)
        m_host.UpdateSupplementalImage(name, TQ::FileHandle());
}

void SupplementalFileManager::ClearDisplay()
{
    m_displayImageName.clear();
    m_host.SetDisplayState(0);
    const int state = m_host.GetMultiplayerState();
    if (state == kSlidesClientConnected || state == kSlidesClientRecording)
        m_host.UpdateSupplementalImage(std::string(), TQ::FileHandle());
}

void SupplementalFileManager::SendPicture(const std::string& path)
{
    const std::string name = SlideFileName(path);
    const boost::filesystem::path absolute = TQ::FileSystem::GetAbsolutePath(path, TQ::Location::ProgramData);
    auto bytes = std::make_shared<std::string>();
    std::weak_ptr<int> alive = m_alive;
    ISlidesHost* host = &m_host;
    // The worker reads the file; the client is called from the frame thread.
    TaskManager::GetInstance().PushBack(new Task([=](Task::OnComplete& done) {
        try
        {
            TQ::FileHandle file = TQ::FileSystem::OpenFile(absolute, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
            if (!file.Valid())
            {
                LogMessage(LogWarning, "The slide %s cannot be opened for sending", name.c_str());
                return;
            }
            *bytes = file.ReadAll();
        }
        catch (const std::exception& error)
        {
            LogMessage(LogWarning, "The slide %s cannot be read for sending: %s", name.c_str(), error.what());
            return;
        }
        done = [=] {
            if (!alive.expired())
                host->UpdateSupplementalImage(name, SlidesMemoryFile(*bytes));
        };
    }));
}

void SupplementalFileManager::SendCardPicture(const std::string& path)
{
    const std::string name = SlideFileName(path);
    auto bytes = std::make_shared<std::string>();
    std::weak_ptr<int> alive = m_alive;
    ISlidesHost* host = &m_host;
    TaskManager::GetInstance().PushBack(new Task([=](Task::OnComplete& done) {
        try
        {
            CardRecord card;
            if (!SlideCards::ReadLibraryCard(path, card))
                return;
            const std::string scratch = SendScratchName();
            const boost::filesystem::path file = SlideCards::WritePicture(card.m_imageDataFull, scratch);
            if (file.empty())
                return;
            const Raster picture = SlidePicture::ReadPng(file);
            TQ::FileSystem::Delete(scratch, TQ::Location::ProgramData);
            if (!picture.Valid())
            {
                LogMessage(LogWarning, "The picture of the card %s does not decode", name.c_str());
                return;
            }
            const Raster sent =
                picture.Resize(glm::ivec3(kSentCardWidth, kSentCardHeight, 1), true).MirrorY();
            const std::vector<unsigned char> png = Raster2PNG(sent);
            bytes->assign(png.begin(), png.end());
        }
        catch (const std::exception& error)
        {
            LogMessage(LogWarning, "The card %s cannot be prepared for sending: %s", name.c_str(), error.what());
            return;
        }
        if (bytes->empty())
            return;
        done = [=] {
            if (!alive.expired())
                host->UpdateSupplementalImage(name, SlidesMemoryFile(*bytes));
        };
    }));
}

void SupplementalFileManager::LaunchZVC(const std::string& path)
{
    CardManager* cards = m_host.GetCardManager();
    if (!cards)
        return;
    CardRecord card;
    if (!SlideCards::ReadLibraryCard(path, card))
        return;
    if (card.m_has_2)
    {
        const std::string attached = card.m_projectName_2;
        cards->RestoreState(std::move(card), attached);
    }
    else
    {
        cards->RestoreState(std::move(card), true, false);
    }
}

void SupplementalFileManager::SetSlideIndex(int32_t index)
{
    const SupplementalLibrary* library = m_host.GetSupplementalLibrary();
    const std::vector<boost::filesystem::path> files =
        library ? library->GetActiveFilesList() : std::vector<boost::filesystem::path>();
    const int32_t count = static_cast<int32_t>(files.size());
    if (index > count)
        index = 0;
    m_slideIndex = index < 0 ? count : index;
    // Through Core's manager, which is this one.
    if (m_slideIndex == count)
        SetDisplayImage(std::string());
    else
        SetDisplayImage(files[static_cast<size_t>(m_slideIndex)].string());
}

void SupplementalFileManager::Update()
{
    const int narration = m_host.GetNarrationState();
    if (narration == kSlidesNarrationPlaying || narration == kSlidesNarrationPaused ||
        m_host.GetMultiplayerState() == kSlidesClientConnected)
    {
        const std::string shared = m_host.GetSharedImageName();
        if (shared != m_sharedImageName)
        {
            m_sharedImageName = shared;
            if (shared != m_displayImageName)
            {
                if (shared.empty())
                {
                    ClearDisplay();
                }
                else
                {
                    m_displayImageName = SlideFileName(shared);
                    switch (SupplementalLibrary::GetFileFormat(shared))
                    {
                    case SupplementalLibrary::PNG:
                        ShowPicture(m_displayImageName);
                        break;
                    case SupplementalLibrary::ZVC:
                        ShowCardPicture(m_displayImageName);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
    else
    {
        m_sharedImageName = kSlidesNotFollowing;
    }
    SupplementalLibrary* library = m_host.GetSupplementalLibrary();
    if (library && library->GetIsActiveDirectoryDirty())
    {
        m_slideIndex = GetActiveCount();
        m_host.MarkSlidePreviewDirty();
        library->SetIsActiveDirectoryDirty(false);
    }
}
