// Times the binary deltas of one server tick: for each of 31 clients, the fixed
// world-state record (8209 bytes) with a few changed fields and a 3 KiB dynamic
// block with a few edits, each against that client's last acknowledged snapshot.
// Prints the time of a tick and the share of a 20 ms tick it takes on one core and
// on two.
//
//   delta [--ticks n]

#include "BenchClock.h"

#include "network/bdelta/BDelta.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr int kClients = 31;
constexpr double kTickSeconds = 0.020;

Bytes Filled(size_t size, std::mt19937& random)
{
    Bytes bytes(size);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random() & 0x0F); // mostly small numbers, as in the record
    return bytes;
}

// Changes `fields` four-byte fields in place, as a frame of head and hand motion does.
void ChangeFields(Bytes& bytes, int fields, std::mt19937& random)
{
    for (int i = 0; i < fields; ++i)
    {
        const size_t at = (random() % (bytes.size() / 4)) * 4;
        const uint32_t value = static_cast<uint32_t>(random());
        std::memcpy(bytes.data() + at, &value, 4);
    }
}

// Inserts and removes a few short runs, as names and lists in the block change.
void EditBlock(Bytes& bytes, std::mt19937& random)
{
    const size_t at = random() % bytes.size();
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 6, static_cast<unsigned char>(random()));
    const size_t from = random() % (bytes.size() - 6);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + 4));
}

size_t Delta(const Bytes& oldBytes, const Bytes& newBytes)
{
    unsigned char* delta = nullptr;
    size_t length = 0;
    if (bdelta_create(oldBytes.data(), oldBytes.size(), newBytes.data(), newBytes.size(), &delta, &length) != 0)
    {
        std::fprintf(stderr, "delta failed\n");
        std::exit(1);
    }
    std::free(delta);
    return length;
}
} // namespace

int main(int argc, char** argv)
{
    int ticks = 50;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--ticks")
            ticks = std::atoi(argv[i + 1]);

    std::mt19937 random(112);
    const Bytes record = Filled(8209, random);
    const Bytes block = Filled(3072, random);
    // Each client acknowledged a snapshot a few ticks back: a few more changes.
    std::vector<Bytes> records(kClients, record), blocks(kClients, block);
    for (int c = 0; c < kClients; ++c)
    {
        ChangeFields(records[c], 4 + c % 8, random);
        EditBlock(blocks[c], random);
    }

    size_t bytes = 0;
    double worst = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < ticks; ++t)
    {
        const auto tick = std::chrono::steady_clock::now();
        for (int c = 0; c < kClients; ++c)
            bytes += Delta(records[c], record) + Delta(blocks[c], block);
        worst = std::max(worst, Seconds(tick));
    }
    const double perTick = Seconds(start) / ticks;
    std::printf("deltas of %d clients per tick: %.3f ms (worst %.3f ms), %.0f bytes per client\n", kClients,
                perTick * 1000, worst * 1000, static_cast<double>(bytes) / ticks / kClients);
    std::printf("share of a 20 ms tick: %.1f %% on one core, %.1f %% on two\n", 100 * perTick / kTickSeconds,
                50 * perTick / kTickSeconds);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(PeakResidentBytes()) / (1 << 20));
    return 0;
}
