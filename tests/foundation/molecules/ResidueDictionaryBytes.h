#pragma once

#include "foundation/molecules/ResidueDictionary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// One dictionary residue as the tests write it: its code and, per atom, the name
// and the names of its partners.
struct DictionaryResidue
{
    std::string code;
    std::vector<std::pair<std::string, std::vector<std::string>>> atoms;
};

inline void AppendPadded(std::vector<char>& bytes, const std::string& text, size_t width)
{
    std::string padded = text;
    padded.resize(width, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
}

inline void AppendUInt(std::vector<char>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The two assets of a dictionary; residues must come sorted by code.
inline std::pair<std::vector<char>, std::vector<char>> DictionaryAssets(const std::vector<DictionaryResidue>& residues)
{
    std::vector<char> data;
    std::vector<char> index;
    for (const DictionaryResidue& residue : residues)
    {
        AppendPadded(index, residue.code, 3);
        index.push_back('\0');
        AppendUInt(index, static_cast<uint32_t>(data.size()));
        AppendUInt(index, static_cast<uint32_t>(residue.atoms.size()));
        for (const auto& [name, partners] : residue.atoms)
        {
            AppendPadded(data, name, 4);
            data.push_back(static_cast<char>(partners.size()));
            for (const std::string& partner : partners)
                AppendPadded(data, partner, 4);
        }
    }
    return {std::move(data), std::move(index)};
}

inline std::shared_ptr<const ResidueDictionary> MakeDictionary(const std::vector<DictionaryResidue>& residues)
{
    auto [data, index] = DictionaryAssets(residues);
    return std::make_shared<ResidueDictionary>(std::move(data), std::move(index));
}
} // namespace ZvTest
