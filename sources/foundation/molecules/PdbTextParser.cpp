#include "foundation/molecules/PdbTextParser.h"

#include "tqframework/tqassert.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <mutex>

namespace
{
bool StartsWith(const std::string& line, std::string_view prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

// Columns are numbered from 1 as in the format's description.
std::string Columns(const std::string& line, size_t first, size_t last)
{
    return line.substr(first - 1, last - first + 1);
}

// The element symbol: from its own columns when they hold one, else from the atom
// name, whose first two columns carry a two-letter symbol ("FE") and whose second
// alone a one-letter one (" CA " is carbon, "CA  " calcium).
std::array<char, 2> ElementCode(const std::string& line)
{
    if (line.size() >= 78)
    {
        if (line[76] != ' ')
            return {line[76], line[77]};
        if (line[77] != ' ')
            return {line[77], ' '};
    }
    if (line.size() >= 14)
        return line[12] == ' ' ? std::array<char, 2>{line[13], ' '} : std::array<char, 2>{line[12], line[13]};
    return {' ', ' '};
}
} // namespace

int64_t PdbTextParser::ParseInteger(std::string_view field)
{
    // Unsigned arithmetic: an overlong field wraps instead of overflowing.
    uint64_t value = 0;
    uint64_t weight = 1;
    for (size_t i = field.size(); i-- > 0;)
    {
        const char c = field[i];
        if (c == ' ')
            break;
        if (c == '-')
            return -static_cast<int64_t>(value);
        value += static_cast<uint64_t>(static_cast<int64_t>(c - '0')) * weight;
        weight *= 10;
    }
    return static_cast<int64_t>(value);
}

PDBStructure* PdbTextParser::Parse(const std::string& path)
{
    if (m_cancelRequested.load())
        return nullptr;

    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    const std::streamoff fileSize = stream ? static_cast<std::streamoff>(stream.tellg()) : 0;
    if (fileSize <= 0)
    {
        NotificationMessage("Error parsing \"%s\". File size is 0.", path.c_str());
        return nullptr;
    }
    stream.seekg(0);
    m_structure = std::make_unique<PDBStructure>();
    m_currentChain = -1;
    m_lastResidueComplete.clear();
    m_parsePercentage.store(0, std::memory_order_relaxed);

    int lineNumber = 0;
    char delimiter = '\n';
    std::string line;
    while (!m_cancelRequested.load() && std::getline(stream, line, delimiter))
    {
        // The last line may end without a delimiter; the stream then has no position.
        const std::streamoff position = stream.eof() ? fileSize : static_cast<std::streamoff>(stream.tellg());
        m_parsePercentage.store(static_cast<int32_t>(std::lround(double(position) * 100.0 / double(fileSize))),
                                std::memory_order_relaxed);
        // One line as long as the file: its lines end in a carriage return alone.
        if (lineNumber == 0 && delimiter == '\n' && static_cast<std::streamoff>(line.size()) == fileSize)
        {
            delimiter = '\r';
            stream.clear();
            stream.seekg(0);
            continue;
        }
        ++lineNumber;
        // A file with carriage returns and line feeds reads like its twin with line
        // feeds alone: the return would otherwise enter the columns at the end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        if (line.size() >= 6 && (StartsWith(line, "ATOM") || StartsWith(line, "HETATM")))
        {
            try
            {
                ReadAtomRecord(line);
            }
            catch (const std::exception&)
            {
                NotificationMessage("Error parsing \"%s\".\n%s record is malformed on line %d.", path.c_str(),
                                    StartsWith(line, "ATOM") ? "ATOM" : "HETATM", lineNumber);
                return nullptr;
            }
        }
        else if (line.size() >= 11 && StartsWith(line, "CONECT"))
            ReadBondRecord(line);
    }

    if (m_cancelRequested.load())
        return nullptr;
    // Every chain, not only the last one: a chain left for another that already
    // existed would otherwise keep its last residue without bonds.
    for (size_t i = 0; i < m_structure->chains.size(); ++i)
        CompleteLastResidue(i);
    return m_cancelRequested.load() ? nullptr : m_structure.get();
}

void PdbTextParser::ReadAtomRecord(const std::string& line)
{
    Atom atom;
    const std::array<char, 2> code = ElementCode(line);
    if (line.size() >= 26)
    {
        GetElementStyle(code.data(), atom);
        atom.serial = ParseInteger(std::string_view(line).substr(6, 5));
        // Copied as a C string would be: a NUL ends the name and fills the rest.
        for (size_t i = 0, end = 4; i < 4; ++i)
        {
            if (i < end && line[12 + i] == '\0')
                end = i;
            atom.name[i] = i < end ? line[12 + i] : '\0';
        }
        std::copy_n(line.begin() + 17, 3, atom.residueName.begin());
        atom.chainId[0] = line[21];
        atom.residueSequence = ParseInteger(std::string_view(line).substr(22, 4));
    }
    if (line.size() >= 54)
    {
        atom.x = std::stof(Columns(line, 31, 38));
        atom.y = std::stof(Columns(line, 39, 46));
        atom.z = std::stof(Columns(line, 47, 54));
    }

    // Residue names are left-justified (" MG" is "MG ", "  U" is "U  ").
    auto& residueName = atom.residueName;
    if (residueName[0] == ' ' && residueName[1] != ' ')
        residueName = {residueName[1], residueName[2], ' ', residueName[3]};
    else if (residueName[0] == ' ' && residueName[1] == ' ')
        residueName = {residueName[2], ' ', ' ', residueName[3]};

    std::vector<Chain>& chains = m_structure->chains;
    if (m_currentChain < 0 || chains[m_currentChain].id[0] != atom.chainId[0])
    {
        // Atoms of a chain met before join it again; a chain left for another that
        // exists keeps its last residue open.
        const ptrdiff_t previous = m_currentChain;
        m_currentChain = -1;
        for (size_t i = 0; i < chains.size(); ++i)
            if (chains[i].id[0] == atom.chainId[0])
            {
                m_currentChain = static_cast<ptrdiff_t>(i);
                break;
            }
        if (m_currentChain < 0)
        {
            if (previous >= 0)
                CompleteLastResidue(static_cast<size_t>(previous));
            Chain chain;
            chain.id = {atom.chainId[0], ' '};
            chains.push_back(std::move(chain));
            m_lastResidueComplete.push_back(false);
            m_currentChain = static_cast<ptrdiff_t>(chains.size() - 1);
        }
    }
    Chain& chain = chains[m_currentChain];

    // Residues are told apart by sequence number alone.
    if (chain.residues.empty() || chain.residues.back().sequence != atom.residueSequence)
    {
        CompleteLastResidue(static_cast<size_t>(m_currentChain));
        Residue residue;
        residue.sequence = atom.residueSequence;
        std::copy_n(atom.residueName.begin(), 3, residue.name.begin());
        std::lock_guard<std::mutex> lock(m_mutex);
        chain.residues.push_back(std::move(residue));
    }
    chain.residues.back().atoms.push_back(atom);
    chain.atoms.push_back(std::move(atom));
    m_lastResidueComplete[m_currentChain] = false;
}

void PdbTextParser::CompleteLastResidue(size_t chainIndex)
{
    Chain& chain = m_structure->chains[chainIndex];
    if (chain.residues.empty() || m_lastResidueComplete[chainIndex])
        return;
    // A residue completed when its chain was left and given more atoms when the
    // chain came back is completed again, without keeping its first bonds twice.
    Residue& residue = chain.residues.back();
    residue.bonds.clear();
    CompleteResidue(residue);
    m_lastResidueComplete[chainIndex] = true;
}

void PdbTextParser::ReadBondRecord(const std::string& line)
{
    const Atom base = m_structure->FindAtomBySerial(ParseInteger(std::string_view(line).substr(6, 5)));
    if (base.serial == 0)
        return;
    for (size_t start = 11; start + 5 <= line.size() && start < 31; start += 5)
    {
        const Atom partner = m_structure->FindAtomBySerial(ParseInteger(std::string_view(line).substr(start, 5)));
        if (partner.serial == 0)
            continue;
        bool known = false;
        for (const Bond& bond : m_structure->bonds)
            if ((bond.first.serial == base.serial && bond.second.serial == partner.serial) ||
                (bond.first.serial == partner.serial && bond.second.serial == base.serial))
            {
                known = true;
                break;
            }
        if (!known)
            m_structure->bonds.push_back(Bond{base, partner});
    }
}
