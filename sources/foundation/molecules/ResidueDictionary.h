#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The residue dictionary: which atoms of a residue are bonded to which. Two byte
// arrays as the assets "het_dictionary" (data) and "het_dictionary_header" (index)
// hold them. The index is an array of 12-byte entries sorted by residue code: the
// code in bytes 0..2, then the little-endian offset (4..7) of the residue's atom
// entries in the data and their count (8..11). An atom entry is a 4-character name,
// a count byte n and n 4-character names of its partners.
class ResidueDictionary
{
public:
    static constexpr size_t kIndexEntrySize = 12;
    static constexpr size_t kNameSize = 4;

    ResidueDictionary() = default;
    ResidueDictionary(std::vector<char> data, std::vector<char> index);

    // Reads the two assets from the resources; an empty dictionary, with one log
    // line, when either cannot be read.
    static std::shared_ptr<const ResidueDictionary> Load();
    // The dictionary of the running process, loaded on the first call.
    static std::shared_ptr<const ResidueDictionary> Shared();

    size_t GetEntryCount() const { return m_index.size() / kIndexEntrySize; }
    // The 12 bytes of index entry i (i below GetEntryCount).
    const char* GetEntry(size_t i) const { return m_index.data() + i * kIndexEntrySize; }
    // Where an entry's atom entries start in the data, and how many there are.
    static uint32_t GetOffset(const char* entry);
    static uint32_t GetAtomCount(const char* entry);
    // True when every atom entry of the index entry lies inside the data.
    bool IsWithinData(const char* entry) const;
    const char* GetData() const { return m_data.data(); }

private:
    std::vector<char> m_data;
    std::vector<char> m_index;
};
