// libFuzzer entry point for the CIF parser: any text must be parsed or refused with
// an error, without reading past its terminating NUL or looping. The reader asks
// for the PDBx layout and takes every row of two categories, one of them only
// after the other, so that deferral, fixed-width rows and the fast skip all run.
#include "FuzzSupport.h"

#include "foundation/molecules/CifParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class FuzzReader : public CifParser
{
public:
    FuzzReader()
    {
        RegisterStylingCategories();
        RegisterCategory("atom_site", [this] { ReadRows({"id", "label_atom_id", "Cartn_x", "absent"}); });
        RegisterCategory("struct_conn", [this] { ReadRows({"id", "ptnr1_label_atom_id"}); }, {"atom_site"});
    }

private:
    void ReadRows(const std::vector<std::string>& items)
    {
        std::vector<CifColumn> columns;
        for (const std::string& item : items)
            columns.emplace_back(GetColumn(item, false), CifColumn::RangeCallback([this](const char* s, const char* e) {
                                     // Every byte of a value is read, so a range past the
                                     // input shows.
                                     if (e < s)
                                         __builtin_trap();
                                     for (; s < e; ++s)
                                         m_sum += static_cast<unsigned char>(*s);
                                 }));
        columns.emplace_back(GetColumn("id", false),
                             CifColumn::ValueCallback([this](const char* s) { m_sum += std::strtol(s, nullptr, 10); }));
        while (ParseRow(columns))
        {
        }
    }

    unsigned long m_sum = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser reads up to a NUL; the input's own NUL bytes end it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    static FuzzReader reader;
    try
    {
        reader.Parse(text.c_str());
    }
    catch (const std::runtime_error&)
    {
    }
    // A failed parse leaves the parser ready for the next one.
    reader.Parse("data_x\n_atom_site.id 1\n");
    return 0;
}
