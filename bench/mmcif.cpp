// Times the mmCIF structure reader on a generated file: a structure of one million
// atoms (by default) written in the archive's aligned layout, read once with the
// layout declared (rows cut at fixed offsets) and once without (every value
// tokenised). Prints MB/s and atoms/s of each reading and the peak resident memory,
// which stays near the structure's own size because the file is mapped, not copied.
//
//   mmcif [--atoms n] [--folder path]

#include "BenchClock.h"

#include "foundation/molecules/MmcifReader.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
const char* const kResidues[] = {"ALA", "GLY", "SER", "LYS", "HOH"};
const char* const kAtoms[] = {"N", "CA", "C", "O"};
const char* const kElements[] = {"N", "C", "C", "O"};

void WriteStructure(const std::string& path, long atoms, bool declareLayout)
{
    std::ofstream out(path, std::ios::binary);
    out << "data_BENCH\n#\n";
    if (declareLayout)
        out << "_audit_conform.dict_name mmcif_pdbx.dic\n_audit_conform.dict_version 5.3\n#\n";
    out << "loop_\n";
    for (const char* item : {"group_PDB", "id", "type_symbol", "label_atom_id", "label_alt_id", "label_comp_id",
                             "label_asym_id", "label_entity_id", "label_seq_id", "pdbx_PDB_ins_code", "Cartn_x",
                             "Cartn_y", "Cartn_z", "occupancy", "B_iso_or_equiv", "pdbx_formal_charge",
                             "auth_seq_id", "auth_comp_id", "auth_asym_id", "auth_atom_id", "pdbx_PDB_model_num"})
        out << "_atom_site." << item << '\n';
    char row[160];
    for (long i = 0; i < atoms; ++i)
    {
        const long residue = i / 4;
        const int chain = static_cast<int>(residue / 5000);
        const char chainId[3] = {static_cast<char>('A' + chain % 26), static_cast<char>('A' + chain / 26 % 26), 0};
        const char* name = kAtoms[i % 4];
        std::snprintf(row, sizeof(row),
                      "ATOM   %-8ld %-2s %-4s . %-3s %-2s 1 %-5ld ? %9.3f %9.3f %9.3f 1.00 %6.2f ? "
                      "%-5ld %-3s %-2s %-4s 1\n",
                      i + 1, kElements[i % 4], name, kResidues[residue % 5], chainId, residue % 5000 + 1,
                      double(i % 1000) * 0.125 - 60.0, double(i % 777) * 0.25, double(i % 313) * -0.5, 20.0 + i % 9,
                      residue % 5000 + 1, kResidues[residue % 5], chainId, name);
        out << row;
    }
    out << "#\n";
}

void Read(const char* what, const std::string& path, long atoms)
{
    const double megabytes = double(boost::filesystem::file_size(path)) / 1e6;
    MmcifReader reader;
    const auto start = std::chrono::steady_clock::now();
    const PDBStructure* structure = reader.Parse(path);
    const double seconds = Seconds(start);
    size_t read = 0;
    if (structure)
        for (const Chain& chain : structure->chains)
            read += chain.atoms.size();
    std::printf("%-14s %8.1f MB in %6.2f s: %7.1f MB/s, %10.0f atoms/s (%zu of %ld atoms read)\n", what, megabytes,
                seconds, megabytes / seconds, double(read) / seconds, read, atoms);
}
} // namespace

int main(int argc, char** argv)
{
    long atoms = 1000000;
    std::string folder = boost::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--atoms") == 0)
            atoms = std::max(1L, std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--folder") == 0)
            folder = argv[i + 1];
    }
    const std::string stylized = folder + "/bench-stylized.cif";
    const std::string tokenised = folder + "/bench-tokenised.cif";
    WriteStructure(stylized, atoms, true);
    WriteStructure(tokenised, atoms, false);
    Read("stylized", stylized, atoms);
    Read("token by token", tokenised, atoms);
    std::printf("peak resident memory: %.1f MB\n", double(PeakResidentBytes()) / 1e6);
    boost::filesystem::remove(stylized);
    boost::filesystem::remove(tokenised);
    return 0;
}
