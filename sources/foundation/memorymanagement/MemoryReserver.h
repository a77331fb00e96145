#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The RAM budget for decoded voxel data. Whoever is about to hold block data
// reserves its bytes first and keeps the reservation as long as the data lives.
// A request that does not fit makes the budget's owner free cached data, one step
// at a time, until it fits.

using MemoryCallback = std::function<void()>;

// The budget behind a reserver. Owned through shared pointers made for the
// concrete type, so it is never deleted through this base.
class IMemoryReserverImpl
{
public:
    virtual void Reset(MemoryCallback purge, MemoryCallback freeStep) = 0;
    virtual void Reserve(uint64_t size) = 0;
    virtual void SetLimit(uint64_t bytes) = 0;
    virtual void Release(uint64_t size) = 0;
    virtual uint64_t GetLimit() = 0;
    virtual uint64_t GetUsed() = 0;

protected:
    ~IMemoryReserverImpl() = default;
};

// The standard budget: a limit, the bytes in use and the owner's two callbacks.
class MemoryReserverImpl final : public IMemoryReserverImpl
{
public:
    MemoryReserverImpl() = default;
    ~MemoryReserverImpl() = default;

    void Reset(MemoryCallback purge, MemoryCallback freeStep) override;
    void Reserve(uint64_t additionalSpace) override;
    void SetLimit(uint64_t bytes) override;
    void Release(uint64_t size) override;
    uint64_t GetLimit() override;
    uint64_t GetUsed() override;

private:
    // Charges the request when it fits; under m_usageMutex.
    bool TryCharge(uint64_t additionalSpace);

    uint64_t m_limit = 0;
    std::mutex m_usageMutex;
    uint64_t m_used = 0;
    // Counts releases and limit changes; a waiting request wakes when it moves.
    uint64_t m_changes = 0;
    std::condition_variable m_changed;
    MemoryCallback m_purge;
    MemoryCallback m_freeStep;
};

// A value handle on a budget; copies share it.
class MemoryReserver
{
public:
    // A handle on no budget.
    MemoryReserver() = default;
    // A new budget with limit 0 (every request waits until SetLimit) and the owner's
    // callbacks: purge runs before each request, freeStep frees one step of cached data.
    MemoryReserver(MemoryCallback purge, MemoryCallback freeStep);
    explicit MemoryReserver(std::shared_ptr<IMemoryReserverImpl> impl) : m_impl(std::move(impl)) {}

    // Blocks until the size fits the budget, then returns the bytes as a reservation.
    class MemoryReservation Reserve(uint64_t size);
    void SetLimit(uint64_t bytes);
    uint64_t GetLimit() const;
    uint64_t GetUsed() const;

    const std::shared_ptr<IMemoryReserverImpl>& GetImpl() const { return m_impl; }
    explicit operator bool() const { return m_impl != nullptr; }

private:
    std::shared_ptr<IMemoryReserverImpl> m_impl;
};

// A share of a budget. Copies share the record; the bytes still held go back to the
// budget when the last copy goes.
class MemoryReservation
{
public:
    struct Record
    {
        Record(uint64_t size, MemoryReserver reserver) : m_reservationSize(size), m_reserver(std::move(reserver)) {}
        ~Record();
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;

        std::atomic<uint64_t> m_reservationSize;
        MemoryReserver m_reserver;
    };

    // An empty share: no bytes, no budget.
    MemoryReservation() = default;
    MemoryReservation(uint64_t size, MemoryReserver reserver);

    // Carves a share out of this one whose bytes flow back into this share, not into
    // the budget, when it goes: a task reserves once and hands out parts.
    MemoryReservation MakeAReservation(uint64_t size);
    // Moves bytes into a new share of the same budget.
    MemoryReservation SplitOff(uint64_t size);

    uint64_t GetReservationSize() const { return m_impl ? m_impl->m_reservationSize.load() : 0; }
    MemoryReserver GetReserver() const { return m_impl ? m_impl->m_reserver : MemoryReserver(); }
    // Whether two handles share one record.
    bool SharesWith(const MemoryReservation& other) const { return m_impl && m_impl == other.m_impl; }

private:
    // Takes up to size bytes off this share and returns how many it took.
    uint64_t Take(uint64_t size);

    std::shared_ptr<Record> m_impl;
};
