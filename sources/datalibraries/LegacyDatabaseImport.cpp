#include "datalibraries/LegacyDatabaseImport.h"

#include "capture/ImageEncoding.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/SafeFileName.h"
#include "misc/Base64.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>
#include <json/json.h>
#include <sqlite3.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kDatabaseName = "localdb.sqlite";
const char* const kPictureFolder = "media";
// Beyond this many pixels a picture gets no thumbnail: decoding it would take more
// memory than a thumbnail is worth.
constexpr uint64_t kMaxThumbnailSourcePixels = uint64_t(1) << 28;

struct Attachment
{
    std::string project;
    std::string renderer;
    std::string scenePose;
    std::string options;
    int32_t frame = 0;
};

using Sliders = std::vector<std::pair<std::string, float>>;

// A query failed or the file is no database of the expected shape.
struct ReadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct DatabaseCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// NULL reads as the empty text.
std::string Text(sqlite3_stmt* row, int column)
{
    const unsigned char* text = sqlite3_column_text(row, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(row, column)))
                 : std::string();
}

// Every row of one table, read by column position; the table must have at least
// `columns` columns.
template <class OnRow>
void ReadTable(sqlite3* db, const char* table, int columns, OnRow onRow)
{
    const std::string query = std::string("SELECT * FROM `") + table + "`;";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw ReadError(std::string(table) + ": " + sqlite3_errmsg(db));
    const Statement statement(raw);
    if (sqlite3_column_count(raw) < columns)
        throw ReadError(std::string(table) + " has " + std::to_string(sqlite3_column_count(raw)) +
                        " columns, fewer than " + std::to_string(columns));
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(raw)) == SQLITE_ROW)
        onRow(raw);
    if (result != SQLITE_DONE)
        throw ReadError(std::string(table) + ": " + sqlite3_errmsg(db));
}

std::string RendererName(const std::string& letter)
{
    if (letter == "s")
        return "Surface";
    if (letter == "c")
        return "Cinematic";
    return "MultipurposeShader";
}

std::string Printed(float value, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, double(value));
    return text;
}

std::string RenderSettings(const Attachment& attachment, const Sliders& sliders)
{
    Json::Value options(Json::arrayValue);
    std::vector<std::string> pieces;
    boost::split(pieces, attachment.options, boost::is_any_of(","), boost::token_compress_on);
    for (size_t i = 1; i < pieces.size(); ++i)
        options.append(pieces[i]);

    Json::Value values(Json::objectValue);
    std::string red, green, blue;
    for (const auto& [name, value] : sliders)
    {
        if (name == "intensityR")
            red = Printed(value, "%f ");
        else if (name == "intensityG")
            green = Printed(value, "%f ");
        else if (name == "intensityB")
            blue = Printed(value, "%f");
        else
            values["u_" + name] = value;
    }
    values["u_intensity_rgb"] = red + green + blue;

    Json::Value settings(Json::objectValue);
    settings["ActiveRenderer"] = attachment.renderer;
    Json::Value& render = settings["Renders"][attachment.renderer];
    render["EnabledOptions"] = options;
    render["Sliders"] = values;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, settings);
}

// A quarter of the picture in each direction as PNG; empty when the picture does
// not decode or is too small or too large for one.
std::string Thumbnail(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > size_t(INT_MAX))
        return {};
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_memory(data, int(bytes.size()), &width, &height, &components) || width <= 0 ||
        height <= 0 || uint64_t(width) * uint64_t(height) > kMaxThumbnailSourcePixels)
        return {};
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, int(bytes.size()), &width, &height, &components, 4), stbi_image_free);
    if (!pixels || width / 4 <= 0 || height / 4 <= 0)
        return {};
    // A raster holds its bottom row first; the encoder writes it upright again.
    Raster picture = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(width, height, 1));
    if (!picture.Valid())
        return {};
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.GetScanLinePtr(height - 1 - y, 0, true), pixels.get() + size_t(y) * row, row);
    const std::vector<unsigned char> png = Raster2PNG(Resize(picture, glm::ivec2(width / 4, height / 4)));
    return std::string(png.begin(), png.end());
}

std::string ReadPicture(const std::string& name, bool& found)
{
    found = false;
    const std::string safe = DataLibraries::SafeFileName(name);
    if (safe.empty())
        return {};
    const boost::filesystem::path path = boost::filesystem::path(kPictureFolder) / safe;
    if (!TQ::FileSystem::IsFile(path, TQ::Location::LocalAppData))
        return {};
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::LocalAppData);
    if (!file.Valid() || file.GetSize() > size_t(UINT_MAX / 2))
        return {};
    found = true;
    return file.ReadAll();
}

struct ImportCount
{
    int stored = 0;
    int skipped = 0;
};

ImportCount ImportCards(sqlite3* db, CardManager& cards)
{
    std::map<int64_t, Attachment> attachments;
    ReadTable(db, "OrlithNotebookBackend_volumeattachment", 6, [&](sqlite3_stmt* row) {
        Attachment attachment;
        attachment.project = Text(row, 1);
        attachment.renderer = RendererName(Text(row, 2));
        attachment.scenePose = Text(row, 3);
        attachment.options = Text(row, 4);
        attachment.frame = int32_t(sqlite3_column_int(row, 5));
        attachments[sqlite3_column_int64(row, 0)] = std::move(attachment);
    });
    std::map<int64_t, Sliders> sliders;
    ReadTable(db, "OrlithNotebookBackend_slidertable", 4, [&](sqlite3_stmt* row) {
        sliders[sqlite3_column_int64(row, 3)].emplace_back(Text(row, 1), float(sqlite3_column_double(row, 2)));
    });

    ImportCount count;
    ReadTable(db, "OrlithNotebookBackend_card", 13, [&](sqlite3_stmt* row) {
        const int64_t attachmentId = sqlite3_column_int64(row, 12);
        const auto at = attachments.find(attachmentId);
        const Attachment attachment = at != attachments.end() ? at->second : Attachment{};
        const auto listed = sliders.find(attachmentId);
        const Sliders values = listed != sliders.end() ? listed->second : Sliders{};

        CardRecord card;
        card.m_hasPose = true;
        card.m_has_2 = false;
        card.m_currentFrame = attachment.frame;
        card.PoseFromJson(Json::Value(Text(row, 7)));
        card.ScenePoseFromJson(Json::Value(attachment.scenePose));
        card.m_projectName = attachment.project;
        card.m_title = Text(row, 1);
        card.m_description = Text(row, 3);
        card.m_imageFilename = Text(row, 2);
        card.m_shaderSettings = RenderSettings(attachment, values);

        bool found = false;
        const std::string picture = ReadPicture(card.m_imageFilename, found);
        if (!found)
        {
            LogMessage(LogWarning, "The saved view \"%s\" of the earlier local database has no picture \"%s\"",
                       card.m_title.c_str(), card.m_imageFilename.c_str());
            ++count.skipped;
            return;
        }
        card.m_imageDataFull =
            Base64Encode(reinterpret_cast<const unsigned char*>(picture.data()), unsigned(picture.size()));
        const std::string thumbnail = Thumbnail(picture);
        if (!thumbnail.empty())
            card.m_imageDataThumbnail =
                Base64Encode(reinterpret_cast<const unsigned char*>(thumbnail.data()), unsigned(thumbnail.size()));
        if (cards.SaveCardToDB(card.m_projectName, Text(row, 10), card))
            ++count.stored;
        else
            ++count.skipped;
    });
    return count;
}

// A name beside the database that holds nothing yet.
boost::filesystem::path SetAsideName()
{
    const std::string base = std::string(kDatabaseName) + ".imported";
    std::string name = base;
    for (int n = 2; TQ::FileSystem::IsFile(name, TQ::Location::LocalAppData); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}
} // namespace

void ImportLegacyLocalDatabase()
{
    if (!TQ::FileSystem::IsFile(kDatabaseName, TQ::Location::LocalAppData))
        return;
    const std::string path = TQ::FileSystem::GetNativePathString(
        TQ::FileSystem::GetAbsolutePath(kDatabaseName, TQ::Location::LocalAppData));
    ImportCount count;
    {
        CardManager cards;
        if (!cards.IsStoreOpen())
        {
            LogMessage(LogError, "The earlier local database %s is kept: the cards store did not open, so its views "
                                 "are imported at a later start", path.c_str());
            return;
        }
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const Database db(raw);
        if (opened != SQLITE_OK)
        {
            LogMessage(LogError, "The earlier local database %s is kept, it could not be opened (%s); it is read "
                                 "again at the next start", path.c_str(), raw ? sqlite3_errmsg(raw) : "out of memory");
            return;
        }
        try
        {
            count = ImportCards(db.get(), cards);
        }
        catch (const ReadError& error)
        {
            LogMessage(LogError, "The earlier local database %s is kept, it could not be read (%s); it is read again "
                                 "at the next start", path.c_str(), error.what());
            return;
        }
    }

    try
    {
        if (count.skipped == 0)
        {
            TQ::FileSystem::Delete(kDatabaseName, TQ::Location::LocalAppData);
            TQ::FileSystem::Delete(kPictureFolder, TQ::Location::LocalAppData);
            return;
        }
        const boost::filesystem::path aside = SetAsideName();
        if (!TQ::FileSystem::Rename(kDatabaseName, aside, TQ::Location::LocalAppData))
            throw std::runtime_error("it could not be renamed");
        LogMessage(LogWarning, "%d of the %d saved views of the earlier local database could not be imported; the "
                               "database is kept as %s and its pictures in \"%s\"",
                   count.skipped, count.stored + count.skipped, aside.string().c_str(), kPictureFolder);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The earlier local database %s was imported but not removed: %s", path.c_str(),
                   error.what());
    }
}
