// Conversion benchmark: generates deterministic 1024 x 1024 x 512 16-bit volumes
// as multi-page TIFFs (or takes one with --input), converts them, and compares the
// time with floors measured in the same run: reading the TIFF once and
// LZ4-compressing all of its bytes on all cores, and writing the project's bytes in
// one plain stream. Prints input MB/s, peak resident memory, the budget and the
// ratios.
//
// Two kinds of volume (--kind, both by default): "smooth", a dozen wide blobs over
// a bright noisy background, and "cells", a few hundred compact blobs of varied size
// on a dim background with shot noise, as a fluorescence microscope records them.
//
// With --peer the zarr pipeline of bench/peers converts the same TIFF in the same
// run, alternating with the engine, as zarr users write a pyramid (256^3 chunks, and
// again with zarr's own chunk guess), and once more in the engine's brick layout for
// comparison with older figures; --repeat N runs every measurement N times and
// prints the medians. With --threads N[,N...] everything runs once per count, the
// process (and the peer) confined to that many of its cores.
//
// The last lines, "ratio: <name> <value> <lower|higher>", are what bench/guard.py
// compares with bench/RESULTS.md; the name says which figure, the word which way is
// better. Figures of the smooth volume (or of --input) are named
// "convert.<size>.t<cores>.<figure>", those of the cells volume
// "convert.cells.<size>.t<cores>.<figure>". With --seconds the conversion time is
// printed as a figure too ("<name>.seconds").
//
// --budget sets the conversion's RAM budget in MB instead of the project's default.
//
// Usage: convert [--size X Y Z | --input <tiff>] [--kind smooth|cells|both] [--keep <folder>]
//                [--threads N[,N...]] [--peer] [--repeat N] [--budget MB] [--seconds] [--seed N]
//
// --seed picks another volume of the same kind (7 by default; the sample that
// `zovista convert` writes is the smooth 512 x 512 x 256 volume of seed 20240611).

#include "AllowedCores.h"
#include "BenchClock.h"
#include "SampleVolume.h"

#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "projectfileio/ProjectCreation.h"

#include <boost/filesystem/operations.hpp>

#include <lz4.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

extern "C" char** environ;

// Runs the zarr pipeline on the TIFF into folder and returns its own timing of the
// conversion in seconds, or a negative value with the reason in error. The script
// is started without a shell: the paths reach it as they are.
double RunPeer(const std::string& tiff, const fs::path& folder, unsigned threads, const char* chunks,
               std::string& mode, std::string& error)
{
    const std::string script = std::string(ZV_BENCH_PEERS_DIR) + "/zarr_pipeline.py";
    const std::string python = "/usr/bin/python3";
    const std::string out = folder.string();
    const std::string count = std::to_string(threads);
    std::array<const char*, 9> argv = {python.c_str(), script.c_str(), tiff.c_str(), out.c_str(), "--threads",
                                       count.c_str(), "--chunks", chunks, nullptr};
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        error = "no pipe for the peer";
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, python.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (spawned != 0)
    {
        error = "cannot start " + python + " " + script;
        return -1.0;
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = -1.0;
    int modeStart = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "seconds %lf levels %*d bytes %*s mode %n", &seconds, &modeStart) != 1 ||
        modeStart < 0)
    {
        error = "the peer failed (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                "): " + output;
        return -1.0;
    }
    mode = output.substr(static_cast<size_t>(modeStart));
    mode = mode.substr(0, mode.find('\n'));
    return seconds;
}
} // namespace

namespace
{
struct Options
{
    std::vector<unsigned> threadCounts;
    bool peer = false;
    bool seconds = false;
    int repeat = 0;
    uint64_t budgetLimit = 0;
};

// The zarr pipeline's layouts: the first two as zarr users write a pyramid, the
// last in the engine's brick layout (figures of the first two are guarded).
struct PeerLayout
{
    const char* chunks;
    const char* label;
    const char* figure;
};
constexpr PeerLayout kPeerLayouts[] = {
    {"256", "zarr pipeline", "speed_over_zarr"},
    {"auto", "zarr, zarr's chunks", "speed_over_zarr_guessed_chunks"},
    {"engine", "zarr, engine-shaped", nullptr},
};
constexpr size_t kPeerCount = sizeof(kPeerLayouts) / sizeof(kPeerLayouts[0]);

// Converts the TIFF once per core count (and the peer with it) and prints the
// figures under the given name prefix. False when a conversion or the peer failed.
bool Measure(const std::string& tiff, const std::string& prefix, const fs::path& work, const Options& options,
             const std::vector<int>& cores)
{
    glm::ivec3 size(0);
    uint64_t bytesPerVoxel = 2;
    {
        DataProvider input = OpenTIFF(tiff);
        if (!input.Valid() || input.GetSize().x <= 0 || input.GetBytesPerVoxel() == 0)
        {
            std::fprintf(stderr, "%s is not a TIFF the engine reads\n", tiff.c_str());
            return false;
        }
        size = input.GetSize();
        bytesPerVoxel = input.GetBytesPerVoxel();
    }
    const uint64_t inputBytes = static_cast<uint64_t>(size.x) * size.y * size.z * bytesPerVoxel;
    const int repeat = options.repeat;
    bool converted = true;
    double baseThroughput = 0.0;
    for (const unsigned threads : options.threadCounts)
    {
        if (!ConfineTo(cores, threads))
        {
            std::fprintf(stderr, "cannot confine the process to %u cores\n", threads);
            return false;
        }
        // The floor first, which also brings the file into the page cache for every run.
        uint64_t compressedBytes = 0;
        MeasureFloor(tiff, threads, compressedBytes);

        std::vector<double> floors, conversions, writes;
        std::array<std::vector<double>, kPeerCount> peers;
        std::array<std::string, kPeerCount> peerModes;
        uint64_t budget = 0;
        uint64_t projectBytes = 0;
        bool done = true;
        for (int run = 0; run < repeat; ++run)
        {
            floors.push_back(MeasureFloor(tiff, threads, compressedBytes));
            // The peer goes first in every other run, so neither always finds the
            // other's dirty pages still being written back.
            const auto measurePeer = [&]
            {
                if (!options.peer)
                    return true;
                for (size_t p = 0; p < kPeerCount; ++p)
                {
                    std::string failure;
                    const fs::path folder = work / "peer";
                    fs::create_directories(folder);
                    const double seconds =
                        RunPeer(tiff, folder, threads, kPeerLayouts[p].chunks, peerModes[p], failure);
                    boost::system::error_code e;
                    fs::remove_all(folder, e);
                    if (seconds < 0.0)
                    {
                        std::fprintf(stderr, "%s\n", failure.c_str());
                        return false;
                    }
                    peers[p].push_back(seconds);
                }
                return true;
            };
            if (run % 2 == 1 && !measurePeer())
                return false;

            ProjectIO::Project project = ProjectIO::CreateProject(work, "bench");
            {
                ConversionDriver driver;
                driver.SetInput(OpenTIFF(tiff));
                driver.SetOutput(project);
                if (options.budgetLimit != 0)
                    driver.SetRAMLimit(options.budgetLimit);
                const auto start = std::chrono::steady_clock::now();
                driver.Start();
                conversions.push_back(Seconds(start));
                budget = driver.GetRAMLimit();
            }
            done = done && project.GetStatus() == ProjectIO::PS_CONVERSION_DONE;
            boost::system::error_code sizeError;
            projectBytes = fs::file_size(project.GetPathToZvgFile(), sizeError);
            project.Close();
            writes.push_back(sizeError ? 0.0 : MeasureWrite(work / "write-probe", projectBytes));

            if (run % 2 == 0 && !measurePeer())
                return false;
        }
        converted = converted && done;
        const double floor = Median(floors);
        const double conversion = Median(conversions);
        const double write = Median(writes);

        const double throughput = static_cast<double>(inputBytes) / 1048576.0 / conversion;
        if (baseThroughput == 0.0)
            baseThroughput = throughput;
        std::printf("cores             %u of %zu%s\n", threads, cores.size(),
                    repeat > 1 ? (", medians of " + std::to_string(repeat) + " runs").c_str() : "");
        std::printf("floor             %.2f s (read once + LZ4 on %u threads, %.0f%% of the bytes after compression)\n",
                    floor, threads, 100.0 * static_cast<double>(compressedBytes) / static_cast<double>(inputBytes));
        std::printf("conversion        %.2f s%s\n", conversion, done ? "" : " (FAILED)");
        std::printf("input throughput  %.1f MB/s (%.2fx the first run)\n", throughput, throughput / baseThroughput);
        std::printf("peak resident     %.0f MB so far (budget %.0f MB)\n",
                    static_cast<double>(PeakResidentBytes()) / 1048576.0, static_cast<double>(budget) / 1048576.0);
        std::printf("ratio to floor    %.2f\n", conversion / floor);
        std::printf("plain write       %.2f s (the project's %.0f MB in one stream); ratio to floor + write %.2f\n",
                    write, static_cast<double>(projectBytes) / 1048576.0, conversion / (floor + write));
        // Figures are named by the volume and the cores they were measured on.
        const std::string name = prefix + std::to_string(size.x) + "x" + std::to_string(size.y) + "x" +
                                 std::to_string(size.z) + ".t" + std::to_string(threads);
        std::printf("ratio: %s.to_floor_and_write %.3f lower\n", name.c_str(), conversion / (floor + write));
        if (options.seconds)
            std::printf("ratio: %s.seconds %.3f lower\n", name.c_str(), conversion);
        for (size_t p = 0; options.peer && p < kPeerCount; ++p)
        {
            const double peerTime = Median(peers[p]);
            std::printf("%-22s %.2f s (%s); the engine is %.2fx as fast\n", kPeerLayouts[p].label, peerTime,
                        peerModes[p].c_str(), peerTime / conversion);
        }
        for (size_t p = 0; options.peer && p < kPeerCount; ++p)
            if (kPeerLayouts[p].figure != nullptr)
                std::printf("ratio: %s.%s %.3f higher\n", name.c_str(), kPeerLayouts[p].figure,
                            Median(peers[p]) / conversion);
        std::fflush(stdout);
    }
    return converted;
}
} // namespace

int main(int argc, char** argv)
{
    glm::ivec3 size(1024, 1024, 512);
    std::string keep;
    std::string given;
    std::string kind = "both";
    uint32_t seed = 7;
    const std::vector<int> cores = AllowedCores();
    Options options;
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
        else if (a == "--kind" && i + 1 < argc && (std::string(argv[i + 1]) == "smooth" ||
                                                   std::string(argv[i + 1]) == "cells" ||
                                                   std::string(argv[i + 1]) == "both"))
            kind = argv[++i];
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--peer")
            options.peer = true;
        else if (a == "--seconds")
            options.seconds = true;
        else if (a == "--budget" && i + 1 < argc)
            options.budgetLimit = static_cast<uint64_t>(std::max(1, std::atoi(argv[++i]))) << 20;
        else if (a == "--repeat" && i + 1 < argc)
            options.repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--threads" && i + 1 < argc)
        {
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ','))
                options.threadCounts.push_back(static_cast<unsigned>(std::max(1, std::atoi(item.c_str()))));
        }
        else
        {
            std::fprintf(stderr, "usage: convert [--size X Y Z | --input <tiff>] [--kind smooth|cells|both] "
                                 "[--keep <folder>] [--threads N[,N...]] [--peer] [--repeat N] [--budget MB] "
                                 "[--seconds] [--seed N]\n");
            return 2;
        }
    }
    if (cores.empty())
    {
        std::fprintf(stderr, "the cores of this process are unknown\n");
        return 1;
    }
    if (options.repeat == 0)
        options.repeat = options.peer ? 3 : 1;
    if (options.threadCounts.empty())
        options.threadCounts.push_back(static_cast<unsigned>(cores.size()));
    for (unsigned& n : options.threadCounts)
        n = std::min(n, static_cast<unsigned>(cores.size()));

    const fs::path work = keep.empty() ? fs::temp_directory_path() / fs::unique_path("zovista-bench-%%%%%%%%") : fs::path(keep);
    fs::create_directories(work);
    struct Volume
    {
        std::string tiff;
        std::string prefix;
        SampleKind kind;
        const char* description;
    };
    std::vector<Volume> volumes;
    if (!given.empty())
        volumes.push_back({given, "convert.", SampleKind::Smooth, "opened"});
    else
    {
        if (kind != "cells")
            volumes.push_back({(work / "bench.tif").string(), "convert.", SampleKind::Smooth, "smooth blobs"});
        if (kind != "smooth")
            volumes.push_back({(work / "cells.tif").string(), "convert.cells.", SampleKind::Cells, "cells"});
    }
    bool converted = true;
    for (const Volume& volume : volumes)
    {
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (given.empty() && !WriteSampleVolume(volume.tiff, size, seed, error, volume.kind))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        {
            DataProvider input = OpenTIFF(volume.tiff);
            const glm::ivec3 n = input.GetSize();
            const uint64_t voxelBytes = input.GetBytesPerVoxel();
            const uint64_t bytes = static_cast<uint64_t>(std::max(n.x, 0)) * static_cast<uint64_t>(std::max(n.y, 0)) *
                                   static_cast<uint64_t>(std::max(n.z, 0)) * voxelBytes;
            std::printf("volume            %d x %d x %d, %llu bytes a voxel (%.0f MB), %s in %.1f s\n", n.x, n.y, n.z,
                        static_cast<unsigned long long>(voxelBytes), static_cast<double>(bytes) / 1048576.0,
                        (given.empty() ? std::string("generated, ") + volume.description : std::string("opened"))
                            .c_str(),
                        Seconds(start));
        }
        if (!Measure(volume.tiff, volume.prefix, work, options, cores))
            converted = false;
        if (given.empty() && keep.empty())
        {
            boost::system::error_code e;
            fs::remove(volume.tiff, e);
        }
    }

    if (keep.empty())
    {
        boost::system::error_code e;
        fs::remove_all(work, e);
        fs::remove_all(ProjectIO::GetWorkingDatabaseFolder(work / "bench", "bench"), e);
    }
    return converted ? 0 : 1;
}
