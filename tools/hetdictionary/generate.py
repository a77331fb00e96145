#!/usr/bin/python3
"""Writes the residue dictionary assets from the hand-written table residues.txt.

het_dictionary_header: 12-byte entries sorted by residue code (3 characters,
blank-padded, one unused byte, uint32 offset and uint32 atom-entry count, little
endian). het_dictionary: at each offset, the residue's atom entries: a 4-character
name, a count byte n and the n 4-character names of the atoms bonded to it.

Usage: generate.py residues.txt output-folder
"""
import os
import struct
import sys


def padded(name, width):
    encoded = name.encode("ascii")
    if len(encoded) > width:
        raise ValueError(f"name {name!r} is longer than {width} characters")
    return encoded.ljust(width, b" ")


def read_table(path):
    residues = {}
    with open(path, encoding="ascii") as table:
        for number, raw in enumerate(table, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            code, _, bonds = line.partition(":")
            code = code.strip()
            if code in residues:
                raise ValueError(f"line {number}: residue {code} is listed twice")
            # Atom entries in the order the atoms first appear; a bond is listed
            # under its first atom only.
            atoms = {}
            for token in bonds.split():
                first, sep, second = token.partition("-")
                atoms.setdefault(first, [])
                if sep:
                    atoms.setdefault(second, [])
                    atoms[first].append(second)
            residues[padded(code, 3)] = atoms
    return residues


def write_assets(residues, folder):
    data = bytearray()
    index = bytearray()
    for code in sorted(residues):
        atoms = residues[code]
        index += code + b"\0" + struct.pack("<II", len(data), len(atoms))
        for name, partners in atoms.items():
            if len(partners) > 255:
                raise ValueError(f"atom {name} has more than 255 partners")
            data += padded(name, 4) + bytes([len(partners)])
            for partner in partners:
                data += padded(partner, 4)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "het_dictionary"), "wb") as out:
        out.write(data)
    with open(os.path.join(folder, "het_dictionary_header"), "wb") as out:
        out.write(index)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_assets(read_table(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
