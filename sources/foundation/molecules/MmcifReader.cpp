#include "foundation/molecules/MmcifReader.h"

#include "tqframework/tqassert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>

namespace
{
constexpr double kPowersOfTen[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};

// More mantissa digits than this add nothing a double can hold; the rest only
// move the decimal point.
constexpr uint64_t kMantissaLimit = 100000000000000000ull;

// Copies at most the field's width; a shorter text leaves the template's blanks.
template <size_t N>
CifColumn::RangeCallback CopyInto(std::array<char, N>& field)
{
    return [&field](const char* start, const char* end) {
        std::copy_n(start, std::min<size_t>(N, static_cast<size_t>(end - start)), field.begin());
    };
}

CifColumn::ValueCallback IntegerInto(int64_t& field)
{
    return [&field](const char* start) { field = MmcifReader::ReadInteger(start); };
}

CifColumn::ValueCallback FloatInto(float& field)
{
    return [&field](const char* start) { field = static_cast<float>(MmcifReader::ReadFloat(start)); };
}

bool SameName(const Atom& a, const Atom& b)
{
    return a.name == b.name;
}

// The first atom over the chains with the partner's chain id whose residue number
// and name equal the partner's; a blank template when there is none.
Atom FindPartner(const PDBStructure& structure, const Atom& partner)
{
    for (const Chain& chain : structure.chains)
    {
        if (chain.id != partner.chainId)
            continue;
        for (const Atom& atom : chain.atoms)
            if (atom.residueSequence == partner.residueSequence && SameName(atom, partner))
                return atom;
    }
    return Atom();
}
} // namespace

MmcifReader::MmcifReader()
{
    m_structure.reset();
    RegisterStylingCategories();
    RegisterCategory("atom_site", [this] { ReadAtomSite(); });
    RegisterCategory("struct_conn", [this] { ReadStructConn(); });
}

MmcifReader::~MmcifReader() = default;

int64_t MmcifReader::ReadInteger(const char* text)
{
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    bool negative = false;
    if (*text == '-')
    {
        negative = true;
        ++text;
    }
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min(kLimit, value * 10 + static_cast<uint64_t>(*text - '0'));
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

double MmcifReader::ReadFloat(const char* text)
{
    uint64_t mantissa = 0;
    bool anyDigit = false;
    bool negative = false;
    bool afterPoint = false;
    int64_t decimalExponent = 0;
    bool inExponent = false;
    bool exponentNegative = false;
    int64_t exponent = 0;
    for (;; ++text)
    {
        const char c = *text;
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '+' && c != '-' && c != '.' && c != 'E' && c != 'e')
            break;
        if (inExponent)
        {
            if (digit)
                exponent = std::min<int64_t>(exponent * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
            else if (c == '-')
                exponentNegative = true;
            continue;
        }
        if (digit)
        {
            anyDigit = true;
            if (mantissa < kMantissaLimit)
            {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                if (afterPoint)
                    --decimalExponent;
            }
            else if (!afterPoint)
                ++decimalExponent;
        }
        else if (c == '.')
            afterPoint = true;
        else if (c == '-')
            negative = true;
        else if (c == '+')
            break;
        else
            inExponent = true;
    }
    if (!anyDigit)
        return std::numeric_limits<double>::quiet_NaN();
    const int64_t power = decimalExponent + (exponentNegative ? -exponent : exponent);
    double value = static_cast<double>(mantissa);
    if (power >= -9 && power <= 9)
        value *= kPowersOfTen[power + 9];
    else
        value *= std::pow(10.0, static_cast<double>(power));
    return negative ? -value : value;
}

PDBStructure* MmcifReader::Parse(const std::string& path)
{
    m_structure = std::make_unique<PDBStructure>();
    m_pendingBonds.clear();
    m_pendingNumbers.clear();
    m_resolvedBonds = 0;
    m_residuesNumberedByLabel = false;
    m_parsePercentage.store(0, std::memory_order_relaxed);
    if (m_cancelRequested.load())
        return nullptr;

    bool opened = false;
    {
        std::ifstream stream(path, std::ios::binary | std::ios::ate);
        opened = static_cast<bool>(stream);
        const std::streamoff size = opened ? static_cast<std::streamoff>(stream.tellg()) : 0;
        m_fileSize = size > 0 ? static_cast<int64_t>(size) : 0;
    }

    try
    {
        // An empty file, such as an empty answer of the archive, holds no structure.
        if (opened && m_fileSize == 0)
            throw std::runtime_error("File size is 0");
        ParseFile(path);
        // Connections listed after the last atoms still find them.
        if (!m_cancelRequested.load())
            ResolvePendingBonds();
    }
    catch (const std::exception& error)
    {
        NotificationMessage("Error parsing \"%s\".\n%s.", path.c_str(), error.what());
        return nullptr;
    }
    return m_cancelRequested.load() ? nullptr : m_structure.get();
}

void MmcifReader::UpdateProgress()
{
    const int64_t parsed = GetParsedBytes();
    if (parsed < m_fileSize)
        m_parsePercentage.store(static_cast<int32_t>(std::lround(double(parsed) * 100.0 / double(m_fileSize))),
                                std::memory_order_relaxed);
}

void MmcifReader::CompleteLastResidue(Chain& chain)
{
    if (chain.residues.empty())
        return;
    // A residue completed when its chain was left may be completed again when the
    // chain comes back; its dictionary bonds are kept once.
    Residue& residue = chain.residues.back();
    residue.bonds.clear();
    CompleteResidue(residue);
}

void MmcifReader::ReadAtomSite()
{
    Atom atom;
    std::array<char, 2> element{' ', ' '};
    const auto elementInto = [&element](const char* start, const char* end) {
        element = {' ', ' '};
        std::copy_n(start, std::min<size_t>(2, static_cast<size_t>(end - start)), element.begin());
    };
    std::vector<CifColumn> columns;
    columns.reserve(10);
    columns.emplace_back(GetColumn("id", true), IntegerInto(atom.serial));
    columns.emplace_back(GetColumn("type_symbol", true), CifColumn::RangeCallback(elementInto));
    columns.emplace_back(GetColumn("label_atom_id", true), CopyInto(atom.name));
    columns.emplace_back(ColumnOrLabel("auth_comp_id", "label_comp_id"), CopyInto(atom.residueName));
    m_residuesNumberedByLabel = GetColumn("auth_seq_id", false) < 0;
    columns.emplace_back(ColumnOrLabel("auth_seq_id", "label_seq_id"), IntegerInto(atom.residueSequence));
    columns.emplace_back(GetColumn("label_asym_id", true), CopyInto(atom.chainId));
    columns.emplace_back(GetColumn("Cartn_x", true), FloatInto(atom.x));
    columns.emplace_back(GetColumn("Cartn_y", true), FloatInto(atom.y));
    columns.emplace_back(GetColumn("Cartn_z", true), FloatInto(atom.z));

    std::vector<Chain>& chains = m_structure->chains;
    // The chain of the previous row, cached so that only a change of chain id searches.
    Chain* current = nullptr;
    while (!m_cancelRequested.load() && ParseRow(columns))
    {
        AssignElement(atom, element.data());
        if (!current || current->id != atom.chainId)
        {
            Chain* found = nullptr;
            for (Chain& chain : chains)
                if (chain.id == atom.chainId)
                {
                    found = &chain;
                    break;
                }
            if (!found)
            {
                if (current)
                    CompleteLastResidue(*current);
                Chain chain;
                chain.id = atom.chainId;
                std::lock_guard<std::mutex> lock(m_mutex);
                chains.push_back(std::move(chain));
                found = &chains.back();
            }
            current = found;
        }

        if (current->residues.empty() || current->residues.back().sequence != atom.residueSequence)
        {
            CompleteLastResidue(*current);
            Residue residue;
            residue.sequence = atom.residueSequence;
            std::copy_n(atom.residueName.begin(), 3, residue.name.begin());
            std::lock_guard<std::mutex> lock(m_mutex);
            current->residues.push_back(std::move(residue));
        }
        current->residues.back().atoms.push_back(atom);
        current->atoms.push_back(atom);

        atom = Atom();
        element = {' ', ' '};
        UpdateProgress();
    }

    if (m_cancelRequested.load())
        return;
    ResolvePendingBonds();
    if (current)
        CompleteLastResidue(*current);
}

void MmcifReader::ReadStructConn()
{
    Bond pair;
    // The partners' residue numbers in the file's other numbering, when it gives both:
    // a bond is matched in the numbering its atom rows use.
    PendingNumbers numbers;
    const int32_t labelSeq1 = GetColumn("ptnr1_label_seq_id", false);
    const int32_t labelSeq2 = GetColumn("ptnr2_label_seq_id", false);
    numbers.labelGiven = labelSeq1 >= 0 && labelSeq2 >= 0 && GetColumn("ptnr1_auth_seq_id", false) >= 0 &&
                         GetColumn("ptnr2_auth_seq_id", false) >= 0;
    std::vector<CifColumn> columns;
    columns.reserve(10);
    columns.emplace_back(GetColumn("ptnr1_label_atom_id", true), CopyInto(pair.first.name));
    columns.emplace_back(ColumnOrLabel("ptnr1_auth_seq_id", "ptnr1_label_seq_id"),
                         IntegerInto(pair.first.residueSequence));
    columns.emplace_back(GetColumn("ptnr1_label_asym_id", true), CopyInto(pair.first.chainId));
    columns.emplace_back(GetColumn("ptnr2_label_atom_id", true), CopyInto(pair.second.name));
    columns.emplace_back(ColumnOrLabel("ptnr2_auth_seq_id", "ptnr2_label_seq_id"),
                         IntegerInto(pair.second.residueSequence));
    columns.emplace_back(GetColumn("ptnr2_label_asym_id", true), CopyInto(pair.second.chainId));
    if (numbers.labelGiven)
    {
        columns.emplace_back(labelSeq1, IntegerInto(numbers.label[0]));
        columns.emplace_back(labelSeq2, IntegerInto(numbers.label[1]));
    }

    while (!m_cancelRequested.load() && ParseRow(columns))
    {
        m_pendingBonds.push_back(pair);
        m_pendingNumbers.push_back(numbers);
        UpdateProgress();
        pair = Bond();
        numbers.label = {0, 0};
    }
}

int32_t MmcifReader::ColumnOrLabel(const std::string& authItem, const std::string& labelItem)
{
    const int32_t auth = GetColumn(authItem, false);
    if (auth >= 0)
        return auth;
    const int32_t label = GetColumn(labelItem, false);
    // Without either the file is refused, naming the item it lacks.
    return label >= 0 ? label : GetColumn(authItem, true);
}

void MmcifReader::ResolvePendingBonds()
{
    for (; m_resolvedBonds < m_pendingBonds.size(); ++m_resolvedBonds)
    {
        Bond pending = m_pendingBonds[m_resolvedBonds];
        const PendingNumbers& numbers = m_pendingNumbers[m_resolvedBonds];
        if (m_residuesNumberedByLabel && numbers.labelGiven)
        {
            pending.first.residueSequence = numbers.label[0];
            pending.second.residueSequence = numbers.label[1];
        }
        Atom first = FindPartner(*m_structure, pending.first);
        Atom second = FindPartner(*m_structure, pending.second);
        if (first.serial != 0 && second.serial != 0)
            m_structure->bonds.push_back(Bond{std::move(first), std::move(second)});
    }
}
