#include "BufferMicrophone.h"

#include <algorithm>
#include <fstream>
#include <iterator>

BufferMicrophone::BufferMicrophone(std::vector<int16_t> samples) : m_samples(std::move(samples)) {}

std::unique_ptr<BufferMicrophone> BufferMicrophone::FromRawFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || bytes.size() % 2 != 0)
        return nullptr;
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return std::make_unique<BufferMicrophone>(std::move(samples));
}

bool BufferMicrophone::Open(int)
{
    const std::lock_guard lock(m_mutex);
    m_open = true;
    return true;
}

long BufferMicrophone::Read(int16_t* samples, std::size_t max)
{
    const std::lock_guard lock(m_mutex);
    if (!m_open)
        return -1;
    const std::size_t count = std::min(max, m_samples.size() - m_position);
    std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(m_position), count, samples);
    m_position += count;
    return static_cast<long>(count);
}

void BufferMicrophone::Close()
{
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

void BufferMicrophone::Append(const std::vector<int16_t>& samples)
{
    const std::lock_guard lock(m_mutex);
    m_samples.insert(m_samples.end(), samples.begin(), samples.end());
}

std::size_t BufferMicrophone::Remaining() const
{
    const std::lock_guard lock(m_mutex);
    return m_samples.size() - m_position;
}
