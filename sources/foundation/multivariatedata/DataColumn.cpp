#include "foundation/multivariatedata/DataColumn.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace MVD
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipDigits(const std::string& text, size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

size_t SkipSign(const std::string& text, size_t at)
{
    return at < text.size() && (text[at] == '-' || text[at] == '+') ? at + 1 : at;
}

size_t SkipChar(const std::string& text, size_t at, char c)
{
    return at < text.size() && text[at] == c ? at + 1 : at;
}

// The number as strtol reads it in base 10, narrowed to 32 bits the way stoi does.
int32_t ParseInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoi argument");
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int32_t>(value);
}

void Widen(float value, float& max, float& min)
{
    if (value >= max)
        max = value;
    if (value <= min)
        min = value;
}
} // namespace

bool IsDecimalNumber(const std::string& text)
{
    const size_t start = SkipSign(text, 0);
    const size_t integral = SkipDigits(text, start);
    if (integral == text.size())
        return integral > start;
    if (text[integral] != '.')
        return false;
    const size_t fraction = SkipDigits(text, integral + 1);
    return fraction == text.size() && fraction > integral + 1;
}

bool IsInteger(const std::string& text)
{
    const size_t start = SkipSign(text, 0);
    const size_t end = SkipDigits(text, start);
    return end == text.size() && end > start;
}

bool LooksNumeric(const std::string& text)
{
    // Every part is optional and each part's characters differ from the next one's,
    // so taking each part greedily in turn finds the match whenever there is one.
    size_t at = SkipSign(text, 0);
    at = SkipDigits(text, at);
    at = SkipChar(text, at, '.');
    at = SkipDigits(text, at);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
        ++at;
    at = SkipChar(text, at, '+');
    at = SkipDigits(text, at);
    return at == text.size();
}

template <typename T>
int TypedColumn<T>::GetValueAsInt(const std::string& rowId) const
{
    const auto found = m_values.find(rowId);
    if (found == m_values.end())
        throw std::out_of_range("Value not found");
    return ToInt(found->second);
}

template <typename T>
void TypedColumn<T>::Clear()
{
    m_values.clear();
    m_categories.clear();
    m_max = std::numeric_limits<float>::lowest();
    m_min = std::numeric_limits<float>::max();
}

template <typename T>
void TypedColumn<T>::Restore(std::vector<T> values, float max, float min, std::map<std::string, int32_t> categories)
{
    m_values.clear();
    for (size_t k = 0; k < values.size(); ++k)
        m_values.emplace(std::to_string(k), std::move(values[k]));
    m_max = max;
    m_min = min;
    m_categories = std::move(categories);
}

template class TypedColumn<float>;
template class TypedColumn<int32_t>;
template class TypedColumn<std::string>;

void FloatColumn::SetValue(const std::string& rowId, const std::string& cell)
{
    float value = kMissingFloat;
    if (IsDecimalNumber(cell))
    {
        errno = 0;
        value = std::strtof(cell.c_str(), nullptr);
        if (errno == ERANGE)
            throw std::out_of_range("stof argument out of range");
        Widen(value, m_max, m_min);
    }
    m_values[rowId] = value;
}

int FloatColumn::ToInt(const float& value) const
{
    // Truncation toward zero; whatever int cannot hold, the missing marker included,
    // reads as the missing integer.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return kMissingInteger;
    return static_cast<int>(value);
}

void IntegerColumn::SetValue(const std::string& rowId, const std::string& cell)
{
    int32_t value = kMissingInteger;
    if (IsInteger(cell))
    {
        value = ParseInt(cell);
        Widen(static_cast<float>(value), m_max, m_min);
    }
    m_values[rowId] = value;
}

void TextColumn::SetValue(const std::string& rowId, const std::string& cell)
{
    m_values[rowId] = cell;
    const auto [category, added] = m_categories.emplace(cell, 0);
    if (!added)
        ++category->second;
    m_max = static_cast<float>(m_categories.size()) - 1.0f;
    m_min = 0.0f;
}

int TextColumn::ToInt(const std::string& value) const
{
    return ParseInt(value);
}
} // namespace MVD
