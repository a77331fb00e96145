#include "foundation/memorymanagement/MemoryReserver.h"

#include "platform/threads/ThreadId.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqassert.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The budget behind a share made by MakeAReservation: its bytes come from, and
// return to, the parent share.
class NestedReservationImpl final : public IMemoryReserverImpl
{
public:
    explicit NestedReservationImpl(std::shared_ptr<MemoryReservation::Record> parent) : m_parent(std::move(parent)) {}
    ~NestedReservationImpl() = default;

    void Reset(MemoryCallback, MemoryCallback) override {}
    void Reserve(uint64_t) override {}
    void SetLimit(uint64_t) override {}
    void Release(uint64_t size) override { m_parent->m_reservationSize += size; }
    uint64_t GetLimit() override { return 0; }
    uint64_t GetUsed() override { return 0; }

private:
    std::shared_ptr<MemoryReservation::Record> m_parent;
};

void PublishUsed(uint64_t used)
{
    Profiler::Instance().SetReservedRam(static_cast<int64_t>(used));
}
} // namespace

void MemoryReserverImpl::Reset(MemoryCallback purge, MemoryCallback freeStep)
{
    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        m_used = 0;
    }
    PublishUsed(0);
    m_purge = std::move(purge);
    m_freeStep = std::move(freeStep);
}

bool MemoryReserverImpl::TryCharge(uint64_t additionalSpace)
{
    // used + request < limit, written so that a huge request cannot wrap around.
    if (m_used >= m_limit || additionalSpace >= m_limit - m_used)
        return false;
    m_used += additionalSpace;
    PublishUsed(m_used);
    return true;
}

void MemoryReserverImpl::Reserve(uint64_t additionalSpace)
{
    if (m_purge)
        m_purge();

    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        if (TryCharge(additionalSpace))
            return;
    }

    bool reportedTooLarge = false;
    while (true)
    {
        if (m_freeStep)
            m_freeStep();
        bool tooLarge = false;
        uint64_t cacheSize = 0;
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(m_usageMutex);
            if (TryCharge(additionalSpace))
                return;
            seen = m_changes;
            // A request the budget can never hold is granted once nothing else is
            // held, so such requests run one at a time instead of waiting forever. A
            // budget still at 0 has not been set by its owner yet: that one waits.
            cacheSize = m_limit;
            tooLarge = cacheSize != 0 && additionalSpace >= cacheSize;
            if (tooLarge && reportedTooLarge && m_used == 0)
            {
                m_used = additionalSpace;
                PublishUsed(m_used);
                return;
            }
        }
        if (tooLarge && !reportedTooLarge)
        {
            // Reported once per request, with no lock held while the box is up.
            reportedTooLarge = true;
            ZVASSERT(additionalSpace < cacheSize, "Critical error. Trying to allocate more memory than allowed");
            continue;
        }
        // Woken by the next release or limit change; the interval stays the longest
        // wait, for memory that the free step gives back without a release.
        std::unique_lock<std::mutex> lock(m_usageMutex);
        m_changed.wait_for(lock, kPollInterval, [&] { return m_changes != seen; });
    }
}

void MemoryReserverImpl::SetLimit(uint64_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        m_limit = bytes;
        ++m_changes;
    }
    m_changed.notify_all();
    while (GetUsed() > bytes && m_freeStep)
        m_freeStep();
}

void MemoryReserverImpl::Release(uint64_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_usageMutex);
        m_used -= size;
        ++m_changes;
        PublishUsed(m_used);
    }
    m_changed.notify_all();
}

uint64_t MemoryReserverImpl::GetLimit()
{
    std::lock_guard<std::mutex> lock(m_usageMutex);
    return m_limit;
}

uint64_t MemoryReserverImpl::GetUsed()
{
    std::lock_guard<std::mutex> lock(m_usageMutex);
    return m_used;
}

MemoryReserver::MemoryReserver(MemoryCallback purge, MemoryCallback freeStep)
    : m_impl(std::make_shared<MemoryReserverImpl>())
{
    m_impl->Reset(std::move(purge), std::move(freeStep));
}

MemoryReservation MemoryReserver::Reserve(uint64_t size)
{
    MemoryReservation reservation(size, *this);
    Profiler& profiler = Profiler::Instance();
    const uint32_t thread = TQ::Platform::GetCurrentThreadNumericId();
    profiler.SetThreadBusy(thread, Profiler::Throttled);
    if (m_impl)
        m_impl->Reserve(size);
    profiler.SetThreadBusy(thread, Profiler::Working);
    return reservation;
}

void MemoryReserver::SetLimit(uint64_t bytes)
{
    if (m_impl)
        m_impl->SetLimit(bytes);
    Profiler::Instance().SetReservedCache(bytes);
}

uint64_t MemoryReserver::GetLimit() const
{
    return m_impl ? m_impl->GetLimit() : 0;
}

uint64_t MemoryReserver::GetUsed() const
{
    return m_impl ? m_impl->GetUsed() : 0;
}

MemoryReservation::Record::~Record()
{
    const uint64_t size = m_reservationSize.exchange(0);
    if (size != 0 && m_reserver)
        m_reserver.GetImpl()->Release(size);
}

MemoryReservation::MemoryReservation(uint64_t size, MemoryReserver reserver)
    : m_impl(std::make_shared<Record>(size, std::move(reserver)))
{
}

uint64_t MemoryReservation::Take(uint64_t size)
{
    if (!m_impl)
        return 0;
    // Never more than the share holds: an over-draft would wrap the count and later
    // give the budget back bytes it never charged.
    uint64_t held = m_impl->m_reservationSize.load();
    uint64_t taken = 0;
    do
    {
        taken = std::min(size, held);
    } while (!m_impl->m_reservationSize.compare_exchange_weak(held, held - taken));
    return taken;
}

MemoryReservation MemoryReservation::MakeAReservation(uint64_t size)
{
    ZVASSERT(GetReservationSize() != 0, "Uninitialized MemoryReservation was used!");
    ZVASSERT(size <= GetReservationSize(), "Initial reservation happened to be not enough.");
    if (!m_impl)
        return MemoryReservation();
    const uint64_t taken = Take(size);
    return MemoryReservation(taken, MemoryReserver(std::make_shared<NestedReservationImpl>(m_impl)));
}

MemoryReservation MemoryReservation::SplitOff(uint64_t size)
{
    ZVASSERT(GetReservationSize() != 0 || size == 0, "Uninitialized MemoryReservation was used!");
    const uint64_t taken = Take(size);
    return MemoryReservation(taken, GetReserver());
}
