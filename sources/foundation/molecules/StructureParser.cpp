#include "foundation/molecules/StructureParser.h"

#include "foundation/molecules/ResidueDictionary.h"
#include "tqframework/logging/Logging.h"

#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t Code(char c0, char c1)
{
    return uint32_t(static_cast<unsigned char>(c0)) | uint32_t(static_cast<unsigned char>(c1)) << 8;
}

constexpr ElementStyle kElementStyles[] = {
    {Code('C', ' '), 35, 35, 35, 0.85f},    {Code('C', 'A'), 61, 255, 0, 0.9f},
    {Code('C', 'O'), 240, 144, 160, 0.9f},  {Code('C', 'U'), 200, 128, 51, 0.9f},
    {Code('F', 'E'), 224, 102, 51, 0.9f},   {Code('H', ' '), 255, 255, 255, 0.6f},
    {Code('K', ' '), 143, 64, 212, 0.9f},   {Code('M', 'G'), 138, 255, 0, 0.9f},
    {Code('M', 'N'), 156, 122, 199, 0.9f},  {Code('N', ' '), 135, 200, 255, 0.775f},
    {Code('N', 'A'), 171, 92, 242, 0.9f},   {Code('O', ' '), 255, 13, 13, 0.76f},
    {Code('P', ' '), 254, 128, 0, 0.9f},    {Code('S', ' '), 255, 255, 48, 0.9f},
    {Code('V', ' '), 166, 166, 171, 0.9f},  {Code('Z', 'N'), 125, 128, 176, 0.9f},
};

// The slot of a code; the lookup trusts the slot and does not compare codes.
size_t Slot(unsigned char c0, unsigned char c1)
{
    return (c1 % 27) * 27 + (c0 % 27);
}

// strncmp over unsigned bytes, ending at a NUL.
int CompareNames(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// A file's atom name matches a dictionary name either as a whole or, written
// blank-first as the file's columns put most names, by its next three characters.
bool AtomMatches(const Atom& atom, const char* dictionaryName)
{
    return (atom.name[0] == ' ' && CompareNames(atom.name.data() + 1, dictionaryName, 3) == 0) ||
           CompareNames(atom.name.data(), dictionaryName, 4) == 0;
}

const Atom* FindAtom(const Residue& residue, const char* dictionaryName)
{
    for (const Atom& atom : residue.atoms)
        if (AtomMatches(atom, dictionaryName))
            return &atom;
    return nullptr;
}
} // namespace

StructureParser::StructureParser() : m_dictionary(ResidueDictionary::Shared())
{
    LoadElementStyles();
}

StructureParser::~StructureParser() = default;

void StructureParser::Cancel()
{
    m_cancelRequested.exchange(true);
}

void StructureParser::LoadElementStyles()
{
    for (const ElementStyle& style : kElementStyles)
        m_elementStyles[Slot(style.code & 0xFF, style.code >> 8 & 0xFF)] = &style;
}

void StructureParser::GetElementStyle(const char* code, Atom& atom) const
{
    const auto c0 = static_cast<unsigned char>(code[0]);
    const auto c1 = static_cast<unsigned char>(code[1]);
    const ElementStyle* style = c0 < 128 && c1 < 128 ? m_elementStyles[Slot(c0, c1)] : nullptr;
    if (!style)
    {
        atom.elementCode = {' ', ' '};
        atom.red = 0;
        atom.green = 204;
        atom.blue = 0;
        atom.radius = 0.9f;
        return;
    }
    atom.elementCode = {static_cast<char>(style->code & 0xFF), static_cast<char>(style->code >> 8 & 0xFF)};
    atom.red = style->red;
    atom.green = style->green;
    atom.blue = style->blue;
    atom.radius = style->radius;
}

void StructureParser::SetResidueDictionary(std::shared_ptr<const ResidueDictionary> dictionary)
{
    m_dictionary = std::move(dictionary);
    m_residueCache.clear();
}

const char* StructureParser::FindResidueEntry(const char* name)
{
    const uint32_t key = uint32_t(static_cast<unsigned char>(name[0])) |
                         uint32_t(static_cast<unsigned char>(name[1])) << 8 |
                         uint32_t(static_cast<unsigned char>(name[2])) << 16;
    if (const auto cached = m_residueCache.find(key); cached != m_residueCache.end())
        return cached->second;

    size_t low = 0;
    size_t high = m_dictionary->GetEntryCount();
    while (low < high)
    {
        if (m_cancelRequested.load())
            return nullptr;
        const size_t middle = low + (high - low) / 2;
        const char* entry = m_dictionary->GetEntry(middle);
        const int order = CompareNames(name, entry, 3);
        if (order == 0)
        {
            // A damaged entry whose atoms run past the data counts as absent.
            if (!m_dictionary->IsWithinData(entry))
                return nullptr;
            m_residueCache.emplace(key, entry);
            return entry;
        }
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

void StructureParser::CompleteResidue(Residue& residue)
{
    const char* entry = FindResidueEntry(residue.name.data());
    if (!entry)
    {
        LogMessage(LogInfo, "Residue information for \"%.3s\" not found in HET Dictionary\n", residue.name.data());
        return;
    }
    const char* cursor = m_dictionary->GetData() + ResidueDictionary::GetOffset(entry);
    for (uint32_t i = 0, count = ResidueDictionary::GetAtomCount(entry); i < count; ++i)
    {
        if (m_cancelRequested.load())
            return;
        const char* name = cursor;
        const size_t partners = static_cast<unsigned char>(cursor[ResidueDictionary::kNameSize]);
        cursor += ResidueDictionary::kNameSize + 1;
        if (const Atom* atom = FindAtom(residue, name))
        {
            for (size_t p = 0; p < partners; ++p)
                if (const Atom* partner = FindAtom(residue, cursor + p * ResidueDictionary::kNameSize))
                    residue.bonds.push_back(Bond{*atom, *partner});
        }
        cursor += partners * ResidueDictionary::kNameSize;
    }
}
