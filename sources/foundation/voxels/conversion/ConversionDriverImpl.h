#pragma once

#include "foundation/voxels/DataProvider.h"
#include "projectfileio/Project.h"
#include "taskmanager/taskmanager.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class NodeAssembler;

// The state that every copy of a ConversionDriver shares.
class ConversionDriverImpl
{
public:
    static constexpr uint64_t kMaxBlockVoxels = 67108864;

    ConversionDriverImpl();
    // Waits for an asynchronous run, then stops the pool.
    ~ConversionDriverImpl();

    ConversionDriverImpl(const ConversionDriverImpl&) = delete;
    ConversionDriverImpl& operator=(const ConversionDriverImpl&) = delete;

    // Counts finished work: 1 per leaf, 8 per inner node.
    void AddProgress(int units);

    // A run begins: no failure, no progress.
    void BeginRun();
    // The run ends at 100, failed for the reason given (empty: it succeeded). The
    // flag is set before the percentage, so a host that sees 100 sees the outcome.
    void EndRun(const std::string& failure);
    // The input's block; empty, with an error line, when the reader throws: a read
    // that stops that way is a read that failed, never a brick left out unnoticed.
    static Raster ReadInput(DataProvider& input, glm::ivec3 offset, glm::ivec3 size, int frame);
    // Records how far a brick at offset reaches beyond the image; bricks wholly
    // inside get no entry.
    void RecordOverhang(int path, glm::ivec3 offset);
    // The node's overhang, (0, 0, 0) when it has none.
    glm::ivec3 GetOverhang(int path);
    void SetOverhang(int path, glm::ivec3 overhang);
    // Where a node's voxels begin to take only the lower voxel of each pair along an
    // axis, given the overhang of its double-size raster (in the children's voxels):
    // from there on the upper voxel lies beyond the image, so every node voxel is
    // the mean of the children's voxels inside the image.
    static glm::ivec3 PairedLimit(glm::ivec3 blockSize, glm::ivec3 overhang);

    // Bytes of one brick (its width rounded up to a multiple of 4).
    uint64_t BrickBytes();
    // What a task holding `bricks` bricks reserves: their bytes in label mode, else
    // with the LZ4 worst-case bound of each.
    uint64_t BricksWithBound(uint64_t bricks);
    uint64_t GetFreeRAM() const;
    uint64_t GetMinimalNeededRAM();
    MemoryReservation Reserve(uint64_t bytes);

    // Runs work(0) ... work(count - 1) on the calling thread and on idle workers of
    // the pool; returns when all have run. The caller takes items itself, so it
    // never waits for an item no thread has started, even from inside a pool task.
    void RunInParallel(int count, const std::function<void(int)>& work);

    // Builds the inner nodes of one time point, level by level from the leaves up.
    // cache: the blocks also enter the project's block cache (push mode).
    void BuildInnerNodes(int frame, bool cache);
    void BuildInnerNode(int path, int frame, bool cache);
    // Rebuilds one ancestor of a pasted fragment from its eight children.
    void BuildFragmentNode(int path, int frame, Raster::DataType type, glm::ivec3 blockSize);

    DataProvider m_input;
    ProjectIO::Project m_project;
    TaskManager m_taskManager;
    glm::ivec3 m_blockSize{0};
    glm::ivec3 m_imageSize{0};
    glm::ivec3 m_paddedSize{0};
    int m_pyramidHeight = 0;
    int m_blockCountPerFrame = 0;
    std::shared_ptr<std::thread> m_thread;
    int m_totalWork = 0;
    std::atomic<int> m_processed{0};
    std::atomic<float> m_percentage{0.0f};
    std::atomic<int64_t> m_startTime{0};
    std::map<int, glm::ivec3> m_overhang;
    std::atomic<bool> m_labelMode{false};

    std::mutex m_overhangMutex;
    // The budget asked for through SetRAMLimit; the project's initialisation makes
    // a new reserver, which gets it again.
    std::atomic<uint64_t> m_ramLimit{0};
    std::atomic<uint64_t> m_maxBrickVoxels{kMaxBlockVoxels};
    std::function<uint64_t()> m_freeRAMSource;
    // While converting, the assembler that builds the inner nodes of a time point
    // whose leaves are read one by one, in any order, when the budget holds every
    // inner node at once besides the driver's minimal need; otherwise none, and the
    // nodes are read back after the leaves. Sets m_innerNodesBuilt.
    std::shared_ptr<NodeAssembler> AssemblerForAnyOrder(int frame);

    // Set by the leaf pass of a time point when it built the inner nodes as well.
    std::atomic<bool> m_innerNodesBuilt{false};
    std::shared_ptr<NodeAssembler> m_leafAssembler;
    // Set when a plane of the current slab could not be read: its bricks are not written.
    std::atomic<bool> m_slabReadFailed{false};
    // The outcome of the last run, for a host that polls.
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_failureMutex;
    std::string m_failureReason;
};
