#!/usr/bin/python3
"""Compares two block files (.zvg) record by record.

The writer appends records in the order their compression finishes, which differs
from run to run, so two files of one conversion need not be equal byte for byte.
What must be equal: the headers before the first record, the index's shape, and
for every node the framed record (time point, path, payload kind and payload).

Usage: blockfile_compare.py <a.zvg> <b.zvg>
Exit code 0 when they hold the same records, 1 when they differ, 2 on a damaged file.
"""

import struct
import sys

START, END, INDEX_MAGIC_LENGTH = 0x75677666, 0x46687869, 12


class Damaged(Exception):
    pass


def read_records(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < INDEX_MAGIC_LENGTH:
        raise Damaged(f"{path}: shorter than an index tail")
    index_offset, _magic = struct.unpack_from("<Qi", data, len(data) - INDEX_MAGIC_LENGTH)
    if index_offset + 12 > len(data):
        raise Damaged(f"{path}: the index offset {index_offset} lies beyond the file")
    capacity, per_frame, count = struct.unpack_from("<iii", data, index_offset)
    if count < 0 or index_offset + 12 + 8 * count > len(data):
        raise Damaged(f"{path}: the index's count {count} does not fit the file")
    offsets = struct.unpack_from(f"<{count}Q", data, index_offset + 12)
    records = {}
    for node, offset in enumerate(offsets):
        if offset == 0:
            records[node] = None
            continue
        if offset + 24 > len(data):
            raise Damaged(f"{path}: record of node {node} at {offset} lies beyond the file")
        marker, size, frame, tree_path, kind = struct.unpack_from("<Iiiii", data, offset)
        if marker != START or size < 1 or offset + 24 + size > len(data):
            raise Damaged(f"{path}: record of node {node} at {offset} is not framed")
        (end,) = struct.unpack_from("<I", data, offset + 20 + size)
        if end != END:
            raise Damaged(f"{path}: record of node {node} has no end marker")
        records[node] = (frame, tree_path, kind, data[offset + 20:offset + 20 + size])
    first = min([o for o in offsets if o] or [index_offset])
    return data[:first], (capacity, per_frame, count), records


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    try:
        head_a, shape_a, records_a = read_records(sys.argv[1])
        head_b, shape_b, records_b = read_records(sys.argv[2])
    except (Damaged, OSError, struct.error) as error:
        print(error, file=sys.stderr)
        return 2
    differences = []
    if head_a != head_b:
        differences.append("the headers before the first record differ")
    if shape_a != shape_b:
        differences.append(f"the indexes differ in shape: {shape_a} and {shape_b}")
    for node in sorted(set(records_a) | set(records_b)):
        a, b = records_a.get(node), records_b.get(node)
        if a != b:
            what = "missing in one" if a is None or b is None else (
                "payload" if a[:3] == b[:3] else "framing")
            differences.append(f"node {node}: {what} differs")
    for line in differences[:20]:
        print(line)
    if differences:
        print(f"{len(differences)} difference(s)")
        return 1
    stored = sum(1 for r in records_a.values() if r is not None)
    print(f"same: {stored} records, {len(head_a)} header bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
