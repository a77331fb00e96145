#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace MVD
{
// Stored as a 32-bit code with every table.
enum class ColumnType : int32_t
{
    Float = 0,
    Integer = 1,
    Text = 2,
};

// What a cell that gives no number becomes.
constexpr float kMissingFloat = std::numeric_limits<float>::lowest();
constexpr int32_t kMissingInteger = std::numeric_limits<int32_t>::min();

// One variable of a table: values keyed by row id. Row ids are strings and sort
// byte-wise, so "10" comes before "2"; every pass over the values follows that order.
class DataColumn
{
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    // The ColumnType code of the kind.
    virtual int GetType() const = 0;
    // Throws std::out_of_range "Value not found" for a row id the column lacks.
    virtual int GetValueAsInt(const std::string& rowId) const = 0;
    // Converts the cell and stores it under the row id, inserting or replacing.
    virtual void SetValue(const std::string& rowId, const std::string& cell) = 0;
    // 0 while the column holds no values.
    virtual float GetMax() const = 0;
    virtual float GetMin() const = 0;
    // Text columns: every distinct text with the number of repeats after its first.
    virtual const std::map<std::string, int32_t>& GetCategories() const = 0;
    // Empties the values and categories and resets the range; the name stays.
    virtual void Clear() = 0;

protected:
    // Columns are owned through shared pointers made for their concrete kind.
    ~DataColumn() = default;
};

// The state every kind shares, for values of type T.
template <typename T>
class TypedColumn : public DataColumn
{
public:
    using Values = std::map<std::string, T>;

    explicit TypedColumn(const std::string& name = {}) : m_name(name) {}

    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) override { m_name = name; }
    int GetValueAsInt(const std::string& rowId) const override;
    float GetMax() const override { return m_values.empty() ? 0.0f : m_max; }
    float GetMin() const override { return m_values.empty() ? 0.0f : m_min; }
    const std::map<std::string, int32_t>& GetCategories() const override { return m_categories; }
    void Clear() override;

    const Values& GetValues() const { return m_values; }
    // The raw range, without the empty-column answer of GetMax and GetMin.
    float GetStoredMax() const { return m_max; }
    float GetStoredMin() const { return m_min; }

    // Replaces the content with a stored one: value k goes under the row id k in decimal.
    void Restore(std::vector<T> values, float max, float min, std::map<std::string, int32_t> categories);

protected:
    ~TypedColumn() = default;
    virtual int ToInt(const T& value) const = 0;

    std::string m_name;
    Values m_values;
    float m_max = std::numeric_limits<float>::lowest();
    float m_min = std::numeric_limits<float>::max();
    std::map<std::string, int32_t> m_categories;
};

class FloatColumn final : public TypedColumn<float>
{
public:
    using TypedColumn::TypedColumn;
    int GetType() const override { return static_cast<int>(ColumnType::Float); }
    // A cell that is not a plain decimal number (no exponent, no trailing point) is missing.
    void SetValue(const std::string& rowId, const std::string& cell) override;

private:
    int ToInt(const float& value) const override;
};

class IntegerColumn final : public TypedColumn<int32_t>
{
public:
    using TypedColumn::TypedColumn;
    int GetType() const override { return static_cast<int>(ColumnType::Integer); }
    void SetValue(const std::string& rowId, const std::string& cell) override;

private:
    int ToInt(const int32_t& value) const override { return value; }
};

class TextColumn final : public TypedColumn<std::string>
{
public:
    using TypedColumn::TypedColumn;
    int GetType() const override { return static_cast<int>(ColumnType::Text); }
    void SetValue(const std::string& rowId, const std::string& cell) override;

private:
    int ToInt(const std::string& value) const override;
};

// The cell patterns, matched against the whole text.
// [-+]?[0-9]*\.?[0-9]+
bool IsDecimalNumber(const std::string& text);
// [-+]?[0-9]+
bool IsInteger(const std::string& text);
// [-+]?[0-9]*\.?[0-9]*[eE]?\+?[0-9]* : the ingest's test for a numeric column.
bool LooksNumeric(const std::string& text);
} // namespace MVD
