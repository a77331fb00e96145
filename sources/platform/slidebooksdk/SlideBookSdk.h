#pragma once

#include "platform/sharedlibrary/VendorLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

// One open SlideBook file as the SlideBook reading library hands it out: a set of
// captures (volumes), each with its planes, time points and channels. Captures and
// channels count from 0. The object is the library's; it is given back through
// CloseObject and DisposeObject, never deleted by the engine.
class SBReadFile
{
public:
    virtual void DisposeObject() = 0;
    virtual bool CloseObject() = 0;
    virtual int CaptureCount() = 0;
    // Count of the third index of ReadImagePlaneBuf.
    virtual int ReadIndexCount(int capture) = 0;
    virtual int ColumnCount(int capture) = 0;
    virtual int RowCount(int capture) = 0;
    virtual int PlaneCount(int capture) = 0;
    virtual int TimepointCount(int capture) = 0;
    virtual int ChannelCount(int capture) = 0;
    virtual void VoxelSize(int capture, float* x, float* y, float* z) = 0;
    // With a null buffer: the length of the text; otherwise fills the buffer.
    virtual int ChannelName(char* buffer, int capture, int channel) = 0;
    virtual uint16_t DisplayLow(int capture, int channel) = 0;
    virtual uint16_t DisplayHigh(int capture, int channel) = 0;
    virtual float ContrastValue(int capture, int channel) = 0;
    virtual int CaptureName(char* buffer, int capture) = 0;
    virtual int CaptureComments(char* buffer, int capture) = 0;
    virtual int CaptureDate(char* buffer, int capture) = 0;
    // Writes one plane of ColumnCount x RowCount samples, rows packed; false on failure.
    virtual bool ReadImagePlaneBuf(uint16_t* buffer, int capture, int index, int timepoint, uint16_t plane,
                                   int channel) = 0;

protected:
    ~SBReadFile() = default;
};

// What the engine uses of the SlideBook reading library "SBReadFile.dll": one export
// that opens a file. Behind it stand the loaded library, a stand-in that reports the
// library missing, and a scripted one for tests.
class SlideBookSdk : public VendorLibrary
{
public:
    static constexpr const char* kLibraryName = "SBReadFile.dll";

    // The open file (path in the native narrow form; flags 0), or null.
    virtual SBReadFile* III_NewSBReadFile(const char* path, int flags) = 0;
};

// Owns one SBReadFile: closes and disposes of it once. Not copyable, since two
// owners would give the library's object back twice.
class SBReadFileOwner
{
public:
    SBReadFileOwner() = default;
    // Keeps the library loaded while the object lives.
    SBReadFileOwner(std::shared_ptr<SlideBookSdk> sdk, SBReadFile* file) : m_sdk(std::move(sdk)), m_file(file) {}
    ~SBReadFileOwner() { Reset(); }
    SBReadFileOwner(const SBReadFileOwner&) = delete;
    SBReadFileOwner& operator=(const SBReadFileOwner&) = delete;
    SBReadFileOwner(SBReadFileOwner&& other) noexcept : m_sdk(std::move(other.m_sdk)), m_file(other.m_file)
    {
        other.m_file = nullptr;
    }
    SBReadFileOwner& operator=(SBReadFileOwner&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_sdk = std::move(other.m_sdk);
            m_file = other.m_file;
            other.m_file = nullptr;
        }
        return *this;
    }

    SBReadFile* Get() const { return m_file; }
    SBReadFile* operator->() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

    void Reset()
    {
        if (m_file != nullptr && m_file->CloseObject())
            m_file->DisposeObject();
        m_file = nullptr;
        m_sdk.reset();
    }

private:
    std::shared_ptr<SlideBookSdk> m_sdk;
    SBReadFile* m_file = nullptr;
};

std::shared_ptr<SlideBookSdk> LoadSlideBookSdk(const std::string& libraryPath);
std::shared_ptr<SlideBookSdk> MissingSlideBookSdk(const std::string& reason);
