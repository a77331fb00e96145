// Conversion benchmark: generates a deterministic 1024 x 1024 x 512 16-bit volume
// as a multi-page TIFF, converts it, and compares the time with a floor measured
// in the same run: reading the TIFF once and LZ4-compressing all of its bytes on
// all cores. Prints input MB/s, peak resident memory, the budget and the ratio.
//
// With --threads N[,N...] both the floor and the conversion run once per count,
// the process confined to that many of its cores, to show how they scale.
//
// Usage: convert [--size X Y Z] [--keep <folder>] [--threads N[,N...]]

#include "BenchClock.h"
#include "SampleVolume.h"

#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/ProjectCreation.h"

#include <boost/filesystem/operations.hpp>

#include <lz4.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
// The cores this process may run on.
std::vector<int> AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores.push_back(c);
    return cores;
}

// Confines the calling thread, and every thread it starts from now on, to the
// first count of the given cores.
bool ConfineTo(const std::vector<int>& cores, unsigned count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned i = 0; i < count && i < cores.size(); ++i)
        CPU_SET(cores[i], &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// Every plane read once and compressed with the block writer's LZ4 mode, planes
// spread over the given number of threads.
double MeasureFloor(const std::string& tiff, unsigned threads, uint64_t& compressedBytes)
{
    DataProvider input = OpenTIFF(tiff);
    const glm::ivec3 size = input.GetSize();
    std::atomic<int> next{0};
    std::atomic<uint64_t> compressed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                std::vector<char> out;
                for (int z = next++; z < size.z; z = next++)
                {
                    Raster plane = input.ReadBlock(glm::ivec3(0, 0, z), glm::ivec3(size.x, size.y, 1), 0);
                    const int n = static_cast<int>(plane.GetDataSize());
                    out.resize(static_cast<size_t>(LZ4_compressBound(n)));
                    compressed += static_cast<uint64_t>(LZ4_compress_default(
                        reinterpret_cast<const char*>(plane.GetData()), out.data(), n, static_cast<int>(out.size())));
                }
            });
    for (std::thread& w : workers)
        w.join();
    compressedBytes = compressed;
    return Seconds(start);
}
// Writing as many bytes as the project file holds, in one stream from one thread
// as the project's writer does, without waiting for the disk.
double MeasureWrite(const fs::path& file, uint64_t bytes)
{
    std::vector<char> chunk(16u << 20, 'z');
    const auto start = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out)
        return 0.0;
    for (uint64_t written = 0; written < bytes; written += chunk.size())
        std::fwrite(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - written)), out);
    std::fclose(out);
    const double seconds = Seconds(start);
    boost::system::error_code e;
    fs::remove(file, e);
    return seconds;
}
} // namespace

int main(int argc, char** argv)
{
    glm::ivec3 size(1024, 1024, 512);
    std::string keep;
    std::string given;
    const std::vector<int> cores = AllowedCores();
    std::vector<unsigned> threadCounts;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--size" && i + 3 < argc)
        {
            size = glm::ivec3(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
            i += 3;
        }
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--input" && i + 1 < argc)
            given = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
        {
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ','))
                threadCounts.push_back(static_cast<unsigned>(std::max(1, std::atoi(item.c_str()))));
        }
        else
        {
            std::fprintf(stderr, "usage: convert [--size X Y Z] [--keep <folder>] [--threads N[,N...]]\n");
            return 2;
        }
    }
    if (cores.empty())
    {
        std::fprintf(stderr, "the cores of this process are unknown\n");
        return 1;
    }
    if (threadCounts.empty())
        threadCounts.push_back(static_cast<unsigned>(cores.size()));
    for (unsigned& n : threadCounts)
        n = std::min(n, static_cast<unsigned>(cores.size()));

    const fs::path work = keep.empty() ? fs::temp_directory_path() / fs::unique_path("zovista-bench-%%%%%%%%") : fs::path(keep);
    fs::create_directories(work);
    const std::string tiff = given.empty() ? (work / "bench.tif").string() : given;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    if (given.empty() && !WriteSampleVolume(tiff, size, 7, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!given.empty())
    {
        DataProvider input = OpenTIFF(tiff);
        if (!input.Valid() || input.GetSize().x <= 0)
        {
            std::fprintf(stderr, "%s is not a TIFF the engine reads\n", tiff.c_str());
            return 1;
        }
        size = input.GetSize();
    }
    const uint64_t inputBytes = static_cast<uint64_t>(size.x) * size.y * size.z * 2;
    std::printf("volume            %d x %d x %d, 16-bit (%.0f MB), %s in %.1f s\n", size.x, size.y, size.z,
                static_cast<double>(inputBytes) / 1048576.0, given.empty() ? "generated" : "opened", Seconds(start));

    bool converted = true;
    double baseThroughput = 0.0;
    for (const unsigned threads : threadCounts)
    {
        if (!ConfineTo(cores, threads))
        {
            std::fprintf(stderr, "cannot confine the process to %u cores\n", threads);
            return 1;
        }
        // The floor first, which also brings the file into the page cache for both runs.
        uint64_t compressedBytes = 0;
        MeasureFloor(tiff, threads, compressedBytes);
        const double floor = MeasureFloor(tiff, threads, compressedBytes);

        ProjectIO::Project project = ProjectIO::CreateProject(work, "bench");
        uint64_t budget = 0;
        double conversion = 0.0;
        {
            ConversionDriver driver;
            driver.SetInput(OpenTIFF(tiff));
            driver.SetOutput(project);
            start = std::chrono::steady_clock::now();
            driver.Start();
            conversion = Seconds(start);
            budget = driver.GetRAMLimit();
        }
        const bool done = project.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
        converted = converted && done;
        boost::system::error_code sizeError;
        const uint64_t projectBytes = fs::file_size(project.GetPathToZvgFile(), sizeError);
        project.Close();
        const double write = sizeError ? 0.0 : MeasureWrite(work / "write-probe", projectBytes);

        const double throughput = static_cast<double>(inputBytes) / 1048576.0 / conversion;
        if (baseThroughput == 0.0)
            baseThroughput = throughput;
        std::printf("cores             %u of %zu\n", threads, cores.size());
        std::printf("floor             %.2f s (read once + LZ4 on %u threads, %.0f%% of the bytes after compression)\n",
                    floor, threads, 100.0 * static_cast<double>(compressedBytes) / static_cast<double>(inputBytes));
        std::printf("conversion        %.2f s%s\n", conversion, done ? "" : " (FAILED)");
        std::printf("input throughput  %.1f MB/s (%.2fx the first run)\n", throughput, throughput / baseThroughput);
        std::printf("peak resident     %.0f MB so far (budget %.0f MB)\n",
                    static_cast<double>(PeakResidentBytes()) / 1048576.0, static_cast<double>(budget) / 1048576.0);
        std::printf("ratio to floor    %.2f\n", conversion / floor);
        std::printf("plain write       %.2f s (the project's %.0f MB in one stream); ratio to floor + write %.2f\n",
                    write, static_cast<double>(projectBytes) / 1048576.0, conversion / (floor + write));
        std::fflush(stdout);
    }

    if (keep.empty())
    {
        boost::system::error_code e;
        fs::remove_all(work, e);
        fs::remove_all(ProjectIO::GetWorkingDatabaseFolder("bench"), e);
    }
    return converted ? 0 : 1;
}
