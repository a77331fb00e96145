#pragma once

// Needs HDF5: include it only from tests that link it.
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// Writes small files in the Imaris layout with the HDF5 C API: "DataSet" with its
// resolution levels, time points and channels, "DataSetInfo" with the description
// as attributes of one-byte characters, the way Imaris stores them, and "Scene"
// with spots and filaments.
struct ImarisTestFile
{
    using Generator = std::function<double(int x, int y, int z, int channel, int frame, int level)>;

    // One table of the scene: rows of `columns` values stored as `type`. A larger
    // `rows` declares rows beyond those given, which are never written.
    struct Table
    {
        std::vector<double> values;
        size_t columns = 4;
        hid_t type = H5T_NATIVE_FLOAT;
        hsize_t rows = 0;
    };
    // A filament group: "Graphs" with "Vertices" (x, y, z, radius, unused) and
    // "Segments" (parent row, child row); an empty table is left out.
    struct Filament
    {
        bool graphs = true;
        Table vertices{{}, 5, H5T_NATIVE_FLOAT, 0};
        Table segments{{}, 2, H5T_NATIVE_INT64, 0};
    };
    // Spots: "Points<n>/CoordsXYZR" with rows x, y, z, radius.
    std::map<int, Table> points;
    std::map<int, Filament> filaments;
    // A "Scene" is written when there are spots or filaments, or when this is set.
    bool writeScene = false;
    bool writeContent = true;
    // A damaged file: "Scene" is a data set instead of a group.
    bool sceneIsDataSet = false;

    glm::ivec3 size{64, 64, 64};
    int levels = 2;
    // Levels listed as groups beyond those that hold data (probing stops at 8).
    int emptyLevels = 0;
    int channels = 1;
    int frames = 1;
    hid_t sampleType = H5T_NATIVE_UINT8;
    std::string extMin[3] = {"0", "0", "0"};
    std::string extMax[3] = {"64", "64", "64"};
    std::string unit = "um";
    bool writeTimePoints = true;
    // Data sets are created with their full extent but only this box of level 0
    // (and its halves on coarser levels) is written: the rest reads as the fill value 0.
    glm::ivec3 writtenBegin{0};
    glm::ivec3 writtenEnd{-1};
    // Highest non-empty histogram bin of channel 0; -1 writes no histogram.
    int histogramTop = -1;
    Generator value = [](int x, int y, int z, int c, int t, int level)
    { return static_cast<double>((x + 3 * y + 7 * z + 31 * c + 101 * t + 53 * level) % 256); };

    static glm::ivec3 LevelSize(glm::ivec3 size, int level)
    {
        for (int i = 0; i < level; ++i)
            size = glm::max(size / 2, glm::ivec3(1));
        return size;
    }

    static void Attribute(hid_t object, const char* name, const std::string& text)
    {
        const hsize_t n = std::max<size_t>(text.size(), 1);
        const hid_t space = H5Screate_simple(1, &n, nullptr);
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, 1);
        const hid_t attribute = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
        std::string bytes = text.empty() ? std::string(1, '\0') : text;
        H5Awrite(attribute, type, bytes.data());
        H5Aclose(attribute);
        H5Tclose(type);
        H5Sclose(space);
    }

    template <typename T>
    static void WriteBox(hid_t dataSet, glm::ivec3 begin, glm::ivec3 end, hid_t type,
                         const std::function<double(int, int, int)>& sample)
    {
        const glm::ivec3 count = end - begin;
        if (count.x <= 0 || count.y <= 0 || count.z <= 0)
            return;
        std::vector<T> buffer(static_cast<size_t>(count.x) * count.y * count.z);
        size_t i = 0;
        for (int z = begin.z; z < end.z; ++z)
            for (int y = begin.y; y < end.y; ++y)
                for (int x = begin.x; x < end.x; ++x)
                    buffer[i++] = static_cast<T>(sample(x, y, z));
        const hsize_t start[3] = {hsize_t(begin.z), hsize_t(begin.y), hsize_t(begin.x)};
        const hsize_t counts[3] = {hsize_t(count.z), hsize_t(count.y), hsize_t(count.x)};
        const hid_t fileSpace = H5Dget_space(dataSet);
        H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start, nullptr, counts, nullptr);
        const hid_t memorySpace = H5Screate_simple(3, counts, nullptr);
        H5Dwrite(dataSet, type, memorySpace, fileSpace, H5P_DEFAULT, buffer.data());
        H5Sclose(memorySpace);
        H5Sclose(fileSpace);
    }

    void Write(const std::string& path) const
    {
        const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        const hid_t dataSetGroup = H5Gcreate2(file, "DataSet", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        for (int level = 0; level < levels + emptyLevels; ++level)
        {
            const hid_t levelGroup = H5Gcreate2(dataSetGroup, ("ResolutionLevel " + std::to_string(level)).c_str(),
                                                H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
            if (level < levels)
                WriteLevel(levelGroup, level);
            H5Gclose(levelGroup);
        }
        H5Gclose(dataSetGroup);

        const hid_t info = H5Gcreate2(file, "DataSetInfo", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        const hid_t image = H5Gcreate2(info, "Image", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        Attribute(image, "X", std::to_string(size.x));
        Attribute(image, "Y", std::to_string(size.y));
        Attribute(image, "Z", std::to_string(size.z));
        const char* minNames[] = {"ExtMin0", "ExtMin1", "ExtMin2"};
        const char* maxNames[] = {"ExtMax0", "ExtMax1", "ExtMax2"};
        for (int axis = 0; axis < 3; ++axis)
        {
            Attribute(image, minNames[axis], extMin[axis]);
            Attribute(image, maxNames[axis], extMax[axis]);
        }
        Attribute(image, "Unit", unit);
        H5Gclose(image);
        if (writeTimePoints)
        {
            const hid_t timeInfo = H5Gcreate2(info, "TimeInfo", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
            Attribute(timeInfo, "FileTimePoints", std::to_string(frames));
            H5Gclose(timeInfo);
        }
        for (int c = 0; c < channels; ++c)
        {
            const hid_t channel = H5Gcreate2(info, ("Channel " + std::to_string(c)).c_str(), H5P_DEFAULT, H5P_DEFAULT,
                                             H5P_DEFAULT);
            Attribute(channel, "Name", "dye " + std::to_string(c));
            H5Gclose(channel);
        }
        H5Gclose(info);
        if (writeScene || sceneIsDataSet || !points.empty() || !filaments.empty())
            WriteScene(file);
        H5Fclose(file);
    }

    static void WriteTable(hid_t group, const char* name, const Table& table)
    {
        const hsize_t given = table.values.size() / table.columns;
        const hsize_t dims[2] = {std::max(given, table.rows), table.columns};
        const hid_t space = H5Screate_simple(2, dims, nullptr);
        // Chunks keep declared rows that are never written out of the file.
        const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
        const hsize_t chunk[2] = {std::min<hsize_t>(dims[0], 1024), table.columns};
        if (table.rows > given)
            H5Pset_chunk(properties, 2, chunk);
        const hid_t data = H5Dcreate2(group, name, table.type, space, H5P_DEFAULT, properties, H5P_DEFAULT);
        H5Pclose(properties);
        if (given > 0)
        {
            const hsize_t start[2] = {0, 0};
            const hsize_t count[2] = {given, table.columns};
            H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr);
            const hid_t memory = H5Screate_simple(2, count, nullptr);
            H5Dwrite(data, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, table.values.data());
            H5Sclose(memory);
        }
        H5Dclose(data);
        H5Sclose(space);
    }

private:
    static hid_t CreateGroup(hid_t parent, const std::string& name)
    {
        return H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    }

    void WriteScene(hid_t file) const
    {
        if (sceneIsDataSet)
        {
            WriteTable(file, "Scene", Table{{1, 2, 3, 4}, 4, H5T_NATIVE_INT32, 0});
            return;
        }
        const hid_t scene = CreateGroup(file, "Scene");
        if (writeContent)
        {
            const hid_t content = CreateGroup(scene, "Content");
            for (const auto& [n, table] : points)
            {
                const hid_t group = CreateGroup(content, "Points" + std::to_string(n));
                WriteTable(group, "CoordsXYZR", table);
                H5Gclose(group);
            }
            for (const auto& [n, filament] : filaments)
            {
                const hid_t group = CreateGroup(content, "Filaments" + std::to_string(n));
                if (filament.graphs)
                {
                    const hid_t graphs = CreateGroup(group, "Graphs");
                    if (!filament.vertices.values.empty() || filament.vertices.rows > 0)
                        WriteTable(graphs, "Vertices", filament.vertices);
                    if (!filament.segments.values.empty() || filament.segments.rows > 0)
                        WriteTable(graphs, "Segments", filament.segments);
                    H5Gclose(graphs);
                }
                H5Gclose(group);
            }
            H5Gclose(content);
        }
        H5Gclose(scene);
    }

    void WriteLevel(hid_t levelGroup, int level) const
    {
        const glm::ivec3 levelSize = LevelSize(size, level);
        const glm::ivec3 end = writtenEnd.x < 0 ? size : writtenEnd;
        const glm::ivec3 begin = glm::min(writtenBegin >> level, levelSize);
        const glm::ivec3 stop = glm::min((end + (1 << level) - 1) >> level, levelSize);
        for (int t = 0; t < frames; ++t)
        {
            const hid_t timePoint = H5Gcreate2(levelGroup, ("TimePoint " + std::to_string(t)).c_str(), H5P_DEFAULT,
                                               H5P_DEFAULT, H5P_DEFAULT);
            for (int c = 0; c < channels; ++c)
            {
                const hid_t channel = H5Gcreate2(timePoint, ("Channel " + std::to_string(c)).c_str(), H5P_DEFAULT,
                                                 H5P_DEFAULT, H5P_DEFAULT);
                const hsize_t dims[3] = {hsize_t(levelSize.z), hsize_t(levelSize.y), hsize_t(levelSize.x)};
                const hsize_t chunk[3] = {std::min<hsize_t>(dims[0], 32), std::min<hsize_t>(dims[1], 64),
                                          std::min<hsize_t>(dims[2], 64)};
                const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
                H5Pset_chunk(properties, 3, chunk);
                const hid_t space = H5Screate_simple(3, dims, nullptr);
                const hid_t data = H5Dcreate2(channel, "Data", sampleType, space, H5P_DEFAULT, properties, H5P_DEFAULT);
                const auto sample = [&](int x, int y, int z) { return value(x, y, z, c, t, level); };
                if (H5Tequal(sampleType, H5T_NATIVE_FLOAT) > 0)
                    WriteBox<float>(data, begin, stop, H5T_NATIVE_FLOAT, sample);
                else
                    WriteBox<uint32_t>(data, begin, stop, H5T_NATIVE_UINT32, sample);
                H5Dclose(data);
                H5Sclose(space);
                H5Pclose(properties);
                if (level == 0 && histogramTop >= 0)
                {
                    std::vector<int32_t> counts(256, 0);
                    if (c == 0)
                        counts[static_cast<size_t>(histogramTop)] = 5;
                    const hsize_t bins = 256;
                    const hid_t histogramSpace = H5Screate_simple(1, &bins, nullptr);
                    const hid_t histogram = H5Dcreate2(channel, "Histogram", H5T_NATIVE_INT32, histogramSpace,
                                                       H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
                    H5Dwrite(histogram, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, counts.data());
                    H5Dclose(histogram);
                    H5Sclose(histogramSpace);
                }
                H5Gclose(channel);
            }
            H5Gclose(timePoint);
        }
    }
};
} // namespace ZvTest
