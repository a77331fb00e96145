#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/PlaneLimits.h"

#include "foundation/voxels/TiffLogHandlers.h"
#include "foundation/voxels/TiffSampleFormat.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <limits>

namespace
{
// The most recent pool entries are reused first; more file names than this in the
// pool close every pooled handle, which bounds the open files of long series.
constexpr size_t kMaxPooledFiles = 100;

// A handle taken for one read: back to the pool when the read is done, closed when
// the read fails or the handle must not be reused.
class Lease
{
public:
    Lease(std::pair<TIFFReader::TIFFDescriptor, tiff*> handle) : m_handle(std::move(handle)) {}
    ~Lease() { Close(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    std::pair<TIFFReader::TIFFDescriptor, tiff*>& Get() { return m_handle; }
    std::pair<TIFFReader::TIFFDescriptor, tiff*> Release()
    {
        auto handle = m_handle;
        m_handle.second = nullptr;
        return handle;
    }
    void Close()
    {
        if (m_handle.second)
            TIFFClose(m_handle.second);
        m_handle.second = nullptr;
    }

private:
    std::pair<TIFFReader::TIFFDescriptor, tiff*> m_handle;
};

// Pooled handles mostly get asked for a page a little after the one they hold:
// those steps go forward through the next few pages instead of walking the page
// chain from the start of the file, which costs a read per page before it.
constexpr uint64_t kMaxPagesStepped = 32;

bool SelectPage(TIFF* tif, uint64_t page, const std::string& name)
{
    const uint64_t current = TIFFCurrentDirectory(tif);
    if (page > current && page - current <= kMaxPagesStepped && page <= std::numeric_limits<tdir_t>::max())
    {
        uint64_t at = current;
        for (uint64_t step = 0; step < page - current && at < page; ++step)
        {
            if (TIFFReadDirectory(tif) != 1)
                break;
            at = TIFFCurrentDirectory(tif);
        }
        if (at == page)
            return true;
    }
    if (page <= std::numeric_limits<tdir_t>::max() && TIFFSetDirectory(tif, static_cast<tdir_t>(page)) == 1)
        return true;
    LogMessage(LogError, "TIFF file %s has no page %llu", name.c_str(), static_cast<unsigned long long>(page));
    ZVLOG_LOCATION();
    return false;
}

using WrongFormat = TIFFReader::TIFFException<4>;

// Whether the chain of page directories ends where a whole file ends it: the last
// page counted names no further page. A file cut short (a copy stopped part-way;
// writers that put the directories after the image data lose them first) or damaged
// leaves a last page that points past the end or back into the chain, and the pages
// counted are only those before the break. Leaves the handle at the first page.
bool PageChainEnds(TIFF* tif, uint32_t pages)
{
    if (pages == 0)
        return false;
    const bool ends = (pages == 1 || TIFFSetDirectory(tif, static_cast<tdir_t>(pages - 1)) == 1) &&
                      TIFFLastDirectory(tif) != 0;
    return TIFFSetDirectory(tif, 0) == 1 && ends;
}
} // namespace

bool TIFFReader::TIFFDescriptor::operator==(const TIFFDescriptor& other) const
{
    return dataType == other.dataType && minIsWhite == other.minIsWhite && colorSamples == other.colorSamples &&
           bitsPerSample == other.bitsPerSample && orientation == other.orientation && width == other.width &&
           height == other.height && sampleFormat == other.sampleFormat && separatePlanes == other.separatePlanes &&
           static_cast<const TiffPageLayout&>(*this) == other;
}

TIFFReader::~TIFFReader()
{
    for (auto& [name, stack] : m_handlePool)
        for (; !stack.empty(); stack.pop())
            TIFFClose(stack.top().second);
}

void TIFFReader::OpenFile(const std::string& path)
{
    OpenFiles({path}, true);
}

void TIFFReader::OpenFiles(const std::vector<std::string>& files, bool timeSeries)
{
    if (files.empty())
        throw TIFFException<0>("TIFFReader error");
    Lease first(ReadTIFF(files.front(), true));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tiff = first.Get().first;
    m_files = files;
    // Multi-page files are always time points, or several of them.
    m_isTimeSeries = timeSeries || m_tiff.depth > 1 || m_tiff.frames > 1 || files.size() == 1;
    m_channels = m_tiff.channels;
    m_includedChannels.clear();
}

TIFFReader::TIFFDescriptor TIFFReader::Describe(const std::string& path)
{
    TIFFReader reader;
    Lease lease(reader.ReadTIFF(path));
    return lease.Get().first;
}

TIFFReader::Handle TIFFReader::ReadTIFF(const std::string& name, bool reportLayout)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_handlePool.find(name);
        if (found != m_handlePool.end() && !found->second.empty())
        {
            Handle handle = found->second.top();
            found->second.pop();
            return handle;
        }
    }

    InstallTiffLogHandlers();
    // Read through the file, never a mapping ("m"): a mapped stack would count every
    // page read so far as resident memory of the process while the pooled handle
    // lives, the whole input by the end of a conversion.
    TIFF* tif = TIFFOpen(name.c_str(), "rm");
    if (!tif)
        throw TIFFException<0>("TIFFReader error");
    Lease lease({TIFFDescriptor(), tif});
    TIFFDescriptor& d = lease.Get().first;

    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);

    d.voxelSize = glm::vec3(1.0f);
    float xResolution = 0.0f;
    float yResolution = 0.0f;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yResolution);
    if (xResolution != 0.0f && yResolution != 0.0f)
        d.voxelSize = glm::vec3(1.0f / xResolution, 1.0f / yResolution, 1.0f / xResolution);
    uint16_t resolutionUnit = 0;
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit);
    if (resolutionUnit == RESUNIT_INCH)
        d.voxelSize *= 2.54f;
    if (resolutionUnit == RESUNIT_INCH || resolutionUnit == RESUNIT_CENTIMETER)
    {
        const float lo = std::min({d.voxelSize.x, d.voxelSize.y, d.voxelSize.z});
        const float hi = std::max({d.voxelSize.x, d.voxelSize.y, d.voxelSize.z});
        d.unit = "cm";
        if (lo < 1e-6f)
            d.voxelSize *= 1e7f, d.unit = "nm";
        else if (lo < 0.001f)
            d.voxelSize *= 1e4f, d.unit = "\xB5m";
        else if (lo < 1.0f)
            d.voxelSize *= 10.0f, d.unit = "mm";
        else if (hi > 100.0f)
            d.voxelSize *= 0.01f, d.unit = "m";
    }

    const uint32_t pages = TIFFNumberOfDirectories(tif);
    d.depth = pages;
    if (!PageChainEnds(tif, pages))
        throw WrongFormat("the file is cut short or damaged: its chain of page directories breaks after page " +
                          std::to_string(pages));

    if (TIFFIsTiled(tif))
    {
        NotificationMessage("Tile-mode TIFF files are not yet supported. Please try again with a strip-mode TIFF.");
        d.width = d.height = d.depth = 0;
        return lease.Release();
    }

    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &d.bitsPerSample);
    if (d.bitsPerSample == 1)
        d.bitsPerSample = 8;
    if (d.bitsPerSample != 8 && d.bitsPerSample != 16 && d.bitsPerSample != 32)
        throw WrongFormat("Does not support " + std::to_string(d.bitsPerSample) + " bits per sample");
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
    std::string unreadable;
    if (!TiffSampleFormat::DeliveredType(d.bitsPerSample, d.sampleFormat, d.dataType, unreadable))
        throw WrongFormat(unreadable);

    uint16_t samplesPerPixel = 0xFFFF;
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    if (samplesPerPixel == 0xFFFF)
        samplesPerPixel = 1;
    d.samplesPerPixel = samplesPerPixel;

    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (extraCount >= 1 && extraTypes && extraTypes[0] > EXTRASAMPLE_UNASSALPHA)
        throw WrongFormat("Unknown alpha type");
    d.colorSamples = samplesPerPixel > extraCount ? samplesPerPixel - extraCount : 0;

    uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    {
        if (d.colorSamples == 1)
            photometric = PHOTOMETRIC_MINISBLACK;
        else if (d.colorSamples == 3)
            photometric = PHOTOMETRIC_RGB;
        else
            throw WrongFormat("Missing PHOTOMETRIC tag and does not support " + std::to_string(d.colorSamples) +
                              " color channels");
    }
    switch (photometric)
    {
    case PHOTOMETRIC_MINISWHITE:
        // Recorded and compared only; samples are not inverted.
        d.minIsWhite = true;
        [[fallthrough]];
    case PHOTOMETRIC_MINISBLACK:
        if (samplesPerPixel != 1)
        {
            LogMessage(LogWarning, "Image is black and white, but number of samples is not one: %d", samplesPerPixel);
            ZVLOG_LOCATION();
        }
        break;
    case PHOTOMETRIC_RGB:
        if (d.colorSamples != 3)
        {
            LogMessage(LogWarning, "Wrong number of channels fro RGB: %d", d.colorSamples);
            ZVLOG_LOCATION();
        }
        break;
    case PHOTOMETRIC_PALETTE:
        // The samples are the palette indices.
        break;
    case PHOTOMETRIC_SEPARATED:
        throw WrongFormat("Sorry, can not handle separated mode");
    default:
        throw WrongFormat("Does not support " + std::to_string(photometric) + " PHOTOMETRIC");
    }

    uint16_t planarConfig = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planarConfig);
    d.separatePlanes = planarConfig == PLANARCONFIG_SEPARATE && samplesPerPixel != 1;

    const char* description = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description);
    std::string problem;
    const TiffPageFormat format{pages, d.width, d.height, samplesPerPixel, d.colorSamples, d.separatePlanes};
    static_cast<TiffPageLayout&>(d) = ReadTiffPageLayout(description, format, problem);
    if (reportLayout && !problem.empty())
    {
        LogMessage(LogWarning, "The pages of TIFF file %s are read without its description: %s", name.c_str(),
                   problem.c_str());
        ZVLOG_LOCATION();
    }

    d.orientation = ORIENTATION_BOTLEFT;
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &d.orientation);

    d.channels = d.channelsAsPages ? d.pageChannels : d.sampleChannels != 0 ? d.sampleChannels : d.colorSamples;
    return lease.Release();
}

void TIFFReader::ReturnHandle(Handle handle, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlePool[name].push(handle);
    if (m_handlePool.size() <= kMaxPooledFiles)
        return;
    for (auto& [pooledName, stack] : m_handlePool)
        for (; !stack.empty(); stack.pop())
            TIFFClose(stack.top().second);
    m_handlePool.clear();
}

std::vector<int> TIFFReader::EffectiveChannels()
{
    std::vector<int> channels = GetIncludedChannels();
    if (!channels.empty())
        return channels;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t c = 0; c < std::min<uint32_t>(m_tiff.channels, 4); ++c)
        channels.push_back(static_cast<int>(c));
    return channels;
}

Raster TIFFReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame)
{
    const glm::ivec3 volume = GetSize();
    if (offset.x == 0 && offset.y == 0 && size.z == 1 && size.x == volume.x && size.y == volume.y)
    {
        if (offset.z < 0 || offset.z >= std::max(volume.z, 1) || frame < 0 || frame >= GetFrameCount())
        {
            LogMessage(LogError, "Plane %d of frame %d lies outside the TIFF data", offset.z, frame);
            ZVLOG_LOCATION();
            return Raster();
        }
        try
        {
            return ReadImagePlane(offset.z, frame);
        }
        catch (const TIFFException<1>& e)
        {
            ZVASSERT(false, "Error while reading tiff, internal error: %s", e.what());
        }
        catch (const TIFFException<2>& e)
        {
            ZVASSERT(false, "Error while reading tiff, missing tag: %s", e.what());
        }
        catch (const TIFFException<3>& e)
        {
            ZVASSERT(false, "Error while reading tiff, wrong compression: %s", e.what());
        }
        catch (const TIFFException<4>& e)
        {
            ZVASSERT(false, "Error while reading tiff, wrong format: %s", e.what());
        }
        catch (const std::bad_alloc&)
        {
            LogMessage(LogError, "Not enough memory for a TIFF plane of %d x %d", size.x, size.y);
            ZVLOG_LOCATION();
        }
        return Raster();
    }
    ZVASSERT(false, "Reading arbitrary block from tiff not supported");
    return Raster();
}

Raster TIFFReader::ReadImagePlane(int z, int frame)
{
    const Raster stored = ReadStoredPlane(z, frame);
    uint16_t bitsPerSample;
    uint16_t sampleFormat;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bitsPerSample = m_tiff.bitsPerSample;
        sampleFormat = m_tiff.sampleFormat;
    }
    return TiffSampleFormat::Widen(stored, bitsPerSample, sampleFormat);
}

Raster TIFFReader::ReadStoredPlane(int z, int frame)
{
    const std::vector<int> included = EffectiveChannels();
    TIFFDescriptor tiffDesc;
    std::vector<std::string> files;
    bool timeSeries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tiffDesc = m_tiff;
        files = m_files;
        timeSeries = m_isTimeSeries;
    }
    const glm::ivec3 planeSize(static_cast<int>(tiffDesc.width), static_cast<int>(tiffDesc.height), 1);
    const ProjectIO::DataType storedType =
        TiffSampleFormat::DecodedType(tiffDesc.bitsPerSample, tiffDesc.sampleFormat, tiffDesc.dataType);

    // A time series holds the file's time points file after file; otherwise each
    // file is one slice.
    const uint32_t fileFrames = std::max<uint32_t>(tiffDesc.frames, 1);
    const std::string& name = timeSeries ? files[static_cast<uint32_t>(frame) / fileFrames] : files[z % files.size()];
    const uint32_t slice = timeSeries ? static_cast<uint32_t>(z) : 0;
    const uint32_t fileFrame = timeSeries ? static_cast<uint32_t>(frame) % fileFrames : 0;

    if (tiffDesc.channelsAsPages)
    {
        const size_t planeCount = included.size();
        std::vector<Raster> planes;
        for (size_t i = 0; i < planeCount; ++i)
        {
            planes.push_back(Raster::ConstructEmpty(RasterTypes::Compose(storedType, 1), planeSize));
            Lease lease(ReadTIFF(name));
            if (!SelectPage(lease.Get().second, tiffDesc.Page(slice, static_cast<uint32_t>(included[i]), fileFrame),
                            name))
                return Raster();
            const bool read = Read(planes[i], lease.Get(), included, name);
            ReturnHandle(lease.Release(), name);
            if (!read)
                return Raster();
        }
        switch (planeCount)
        {
        case 1: return planes[0];
        case 2: return Raster::Combine(planes[0], planes[1]);
        case 3: return Raster::Combine(planes[0], planes[1], planes[2]);
        case 4: return Raster::Combine(planes[0], planes[1], planes[2], planes[3]);
        default: return Raster();
        }
    }

    Lease lease(ReadTIFF(name));
    Handle& r = lease.Get();
    if (!SelectPage(r.second, tiffDesc.Page(slice, 0, fileFrame), name))
        return Raster();
    if (!(r.first == tiffDesc))
    {
        ZVASSERT(r.first == tiffDesc, "TIFF file %s is inconsistent", name.c_str());
        return Raster();
    }
    const int channels = static_cast<int>(std::min<size_t>(included.size(), 4));
    // Not cleared here: Read writes every byte, or clears the plane first when it does not.
    const Raster::DataType planeType = RasterTypes::Compose(storedType, channels);
    const uint64_t planeBytes = Raster::StandardByteSize(planeType, planeSize);
    std::shared_ptr<uint8_t> bytes(new (std::nothrow) uint8_t[std::max<uint64_t>(planeBytes, 1)],
                                   std::default_delete<uint8_t[]>());
    if (!bytes)
        throw std::bad_alloc();
    Raster result = Raster::ConstructFromData(planeType, planeSize, std::move(bytes));
    const bool read = Read(result, r, included, name);
    ReturnHandle(lease.Release(), name);
    return read ? result : Raster();
}

bool TIFFReader::Read(Raster& target, Handle& handle, const std::vector<int>& included, const std::string& name)
{
    const TIFFDescriptor& d = handle.first;
    TIFF* tif = handle.second;
    if (!target.Valid() || d.width == 0 || d.height == 0)
        return false;
    if (d.separatePlanes)
        return ReadSeparatePlanes(target, handle, d.channelsAsPages ? std::vector<int>{0} : included, name);

    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > d.height)
        rowsPerStrip = d.height;

    const size_t rowBytes = target.GetBytesPerVoxel() * d.width;
    const size_t scanline = static_cast<size_t>(TIFFScanlineSize64(tif));
    const size_t bufferSize =
        (std::max(static_cast<size_t>(TIFFStripSize64(tif)), rowBytes * rowsPerStrip) + 15) & ~size_t(15);
    // A strip is decoded whole: one larger than any plane a reader allocates is refused.
    if (bufferSize > kMaxPlaneBytes)
        throw WrongFormat("A strip of " + std::to_string(bufferSize) + " bytes is too large to read");
    std::vector<uint8_t> buffer;

    uint16_t subsamplingHor = 1;
    uint16_t subsamplingVer = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &subsamplingHor, &subsamplingVer);
    if (subsamplingVer == 0)
        throw WrongFormat("subsamplingver == 0");

    // Rows are copied whole when the plane holds the samples in stored order;
    // otherwise sample by sample into the selected channels.
    const size_t sampleBytes = d.bitsPerSample / 8;
    const size_t sourcePixel = d.samplesPerPixel * sampleBytes;
    const int targetChannels = RasterTypes::ChannelCount(target.GetDataType());
    bool wholeRows = d.channelsAsPages || included.size() == d.samplesPerPixel;
    for (size_t k = 0; k < included.size() && wholeRows && !d.channelsAsPages; ++k)
        wholeRows = included[k] == static_cast<int>(k);

    // Strips of whole rows in the plane's own layout decode straight into the plane.
    const bool direct = wholeRows && subsamplingVer == 1 && scanline == rowBytes &&
                        target.GetScanLineSizeAligned() == rowBytes &&
                        target.GetDataSize() >= static_cast<uint64_t>(rowBytes) * d.height;
    if (!direct)
    {
        buffer.assign(bufferSize, 0);
        // Rows are written sample by sample, which may leave bytes of the plane untouched.
        std::memset(target.GetData(), 0, static_cast<size_t>(target.GetDataSize()));
    }

    for (uint32_t r = 0; r < d.height;)
    {
        const uint32_t inStrip = r % rowsPerStrip;
        if (direct && inStrip == 0)
        {
            const uint32_t n = std::min(d.height - r, rowsPerStrip);
            const uint32_t strip = TIFFComputeStrip(tif, r, 0);
            uint8_t* rows = target.GetScanLinePtr(static_cast<int>(r), 0, true);
            const size_t wanted = static_cast<size_t>(n) * scanline;
            const tmsize_t got = TIFFReadEncodedStrip(tif, strip, rows, static_cast<tmsize_t>(wanted));
            if (got < 0)
            {
                LogMessage(LogError, "Failed to read strip %u of a page of %s", strip, name.c_str());
                ZVLOG_LOCATION();
                return false;
            }
            // What a short strip did not fill reads zero.
            if (static_cast<size_t>(got) < wanted)
                std::memset(rows + got, 0, wanted - static_cast<size_t>(got));
            r += n;
            continue;
        }
        if (buffer.empty())
            buffer.assign(bufferSize, 0);
        const uint32_t n = std::min(d.height - r, rowsPerStrip - inStrip);
        const uint32_t pad = (subsamplingVer - n % subsamplingVer) % subsamplingVer;
        const size_t wanted = std::min(static_cast<size_t>(inStrip + n + pad) * scanline, bufferSize);
        const uint32_t strip = TIFFComputeStrip(tif, r, 0);
        const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer.data(), static_cast<tmsize_t>(wanted));
        // A strip that cannot be read fails the plane: zeros in its place would pass for data.
        if (got < 0)
        {
            LogMessage(LogError, "Failed to read strip %u of a page of %s", strip, name.c_str());
            ZVLOG_LOCATION();
            return false;
        }
        // What the strip did not fill must not keep the previous strip's rows.
        const size_t filled = got > 0 ? static_cast<size_t>(got) : 0;
        if (filled < wanted)
            std::memset(buffer.data() + filled, 0, wanted - filled);
        for (uint32_t i = 0; i < n; ++i)
        {
            const size_t rowOffset = static_cast<size_t>(inStrip + i) * scanline;
            if (rowOffset >= bufferSize)
                break;
            const uint8_t* source = buffer.data() + rowOffset;
            const size_t available = bufferSize - rowOffset;
            uint8_t* out = target.GetScanLinePtr(static_cast<int>(r + i), 0, true);
            if (wholeRows)
            {
                std::memcpy(out, source, std::min(rowBytes, available));
                continue;
            }
            for (uint32_t x = 0; x < d.width; ++x)
                for (int k = 0; k < static_cast<int>(included.size()) && k < targetChannels; ++k)
                {
                    const int s = included[k];
                    const size_t from = x * sourcePixel + s * sampleBytes;
                    if (s < 0 || s >= d.samplesPerPixel || from + sampleBytes > available)
                        continue;
                    std::memcpy(out + (static_cast<size_t>(x) * targetChannels + k) * sampleBytes, source + from,
                                sampleBytes);
                }
        }
        r += n;
    }
    return true;
}

bool TIFFReader::ReadSeparatePlanes(Raster& target, Handle& handle, const std::vector<int>& included,
                                    const std::string& name)
{
    const TIFFDescriptor& d = handle.first;
    TIFF* tif = handle.second;
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > d.height)
        rowsPerStrip = d.height;
    // Rows and strips here hold one sample each.
    const size_t sampleBytes = d.bitsPerSample / 8;
    const size_t scanline = static_cast<size_t>(TIFFScanlineSize64(tif));
    const size_t bufferSize =
        (std::max(static_cast<size_t>(TIFFStripSize64(tif)), scanline * rowsPerStrip) + 15) & ~size_t(15);
    if (bufferSize > kMaxPlaneBytes)
        throw WrongFormat("A strip of " + std::to_string(bufferSize) + " bytes is too large to read");
    std::vector<uint8_t> buffer(bufferSize);
    const int targetChannels = RasterTypes::ChannelCount(target.GetDataType());
    const uint32_t pixels =
        static_cast<uint32_t>(std::min<size_t>(d.width, scanline / std::max<size_t>(sampleBytes, 1)));
    std::memset(target.GetData(), 0, static_cast<size_t>(target.GetDataSize()));

    for (size_t k = 0; k < included.size() && k < static_cast<size_t>(targetChannels); ++k)
    {
        const int s = included[k];
        if (s < 0 || s >= d.samplesPerPixel)
            continue;
        for (uint32_t r = 0; r < d.height;)
        {
            const uint32_t n = std::min(d.height - r, rowsPerStrip);
            const uint32_t strip = TIFFComputeStrip(tif, r, static_cast<uint16_t>(s));
            const size_t wanted = std::min(static_cast<size_t>(n) * scanline, bufferSize);
            const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer.data(), static_cast<tmsize_t>(wanted));
            if (got < 0)
            {
                LogMessage(LogError, "Failed to read strip %u of a page of %s", strip, name.c_str());
                ZVLOG_LOCATION();
                return false;
            }
            if (static_cast<size_t>(got) < wanted)
                std::memset(buffer.data() + got, 0, wanted - static_cast<size_t>(got));
            for (uint32_t i = 0; i < n && (i + 1) * scanline <= bufferSize; ++i)
            {
                const uint8_t* source = buffer.data() + static_cast<size_t>(i) * scanline;
                uint8_t* out = target.GetScanLinePtr(static_cast<int>(r + i), 0, true);
                for (uint32_t x = 0; x < pixels; ++x)
                    std::memcpy(out + (static_cast<size_t>(x) * targetChannels + k) * sampleBytes,
                                source + static_cast<size_t>(x) * sampleBytes, sampleBytes);
            }
            r += n;
        }
    }
    return true;
}

glm::ivec3 TIFFReader::GetSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int depth = m_isTimeSeries ? static_cast<int>(m_tiff.depth) : static_cast<int>(m_files.size());
    return glm::ivec3(static_cast<int>(m_tiff.width), static_cast<int>(m_tiff.height), depth);
}

int TIFFReader::GetFrameCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_isTimeSeries)
        return 1;
    const uint64_t frames = uint64_t(std::max<size_t>(m_files.size(), 1)) * std::max<uint32_t>(m_tiff.frames, 1);
    return static_cast<int>(std::min<uint64_t>(frames, std::numeric_limits<int>::max()));
}

glm::vec3 TIFFReader::GetVoxelDimensions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tiff.voxelSize;
}

ProjectIO::DataType TIFFReader::GetDataType()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tiff.dataType;
}

ProjectIO::Channels TIFFReader::GetChannelsCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<ProjectIO::Channels>(std::min<uint32_t>(m_channels, 4));
}

std::vector<std::string> TIFFReader::GetChannelNames()
{
    uint32_t count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = m_channels;
    }
    std::vector<std::string> names;
    for (uint32_t i = 1; i <= count; ++i)
        names.push_back("Channel " + std::to_string(i));
    return names;
}

void TIFFReader::SetIncludedChannels(const std::vector<int>& channels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int available = m_tiff.channelsAsPages ? static_cast<int>(m_tiff.channels) : m_tiff.samplesPerPixel;
    if (channels.size() > 4)
    {
        LogMessage(LogError, "Can not include %zu TIFF channels: 4 is maximum", channels.size());
        return;
    }
    for (int channel : channels)
        if (channel < 0 || channel >= available)
        {
            LogMessage(LogError, "Can not include TIFF channel %d of %d", channel, available);
            return;
        }
    IReader::SetIncludedChannels(channels);
    m_channels = channels.empty() ? m_tiff.channels : static_cast<uint32_t>(channels.size());
}

std::string TIFFReader::GetVoxelUnit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tiff.unit;
}

DataProvider OpenTIFF(const std::string& path)
{
    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFile(path);
    return DataProvider(reader);
}

DataProvider OpenTIFFs(const std::vector<std::string>& files, bool timeSeries)
{
    auto reader = std::make_shared<TIFFReader>();
    reader->OpenFiles(files, timeSeries);
    return DataProvider(reader);
}
