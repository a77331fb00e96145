#!/usr/bin/python3
"""Writes the starting inputs of one fuzz target into a folder: small, valid files
of the kind the target reads, made here or taken from the application's assets.

Usage: seeds.py <target> <folder> [assets folder]
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

import numpy
import tifffile


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def copy_assets(folder, assets, extension, below=''):
    for root, _, files in os.walk(os.path.join(assets, below)):
        for name in sorted(files):
            if name.endswith(extension):
                shutil.copy(os.path.join(root, name), os.path.join(folder, name))


# DICOM: small explicit, implicit and big-endian images with a nested sequence.
def dicom_element(group, elem, vr, value, implicit=False, big=False):
    e = '>' if big and group != 2 else '<'
    head = struct.pack(e + 'HH', group, elem)
    if implicit:
        return head + struct.pack(e + 'I', len(value)) + value
    if vr in (b'OB', b'OW', b'SQ', b'UN', b'UT'):
        return head + vr + b'\0\0' + struct.pack(e + 'I', len(value)) + value
    return head + vr + struct.pack(e + 'H', len(value)) + value


def dicom_file(uid, implicit, big, rows=2, columns=2, bits=16, pixels=None):
    def el(group, elem, vr, value):
        return dicom_element(group, elem, vr, value, implicit, big)

    def us(v):
        return struct.pack('>H' if big else '<H', v)

    e = '>' if big else '<'
    meta = dicom_element(2, 0x2, b'UI', b'1.2.840.10008.5.1.4.1.1.7\0') + \
        dicom_element(2, 0x3, b'UI', b'1.2.3.4.5\0') + dicom_element(2, 0x10, b'UI', uid)
    body = el(8, 0x16, b'UI', b'1.2.840.10008.5.1.4.1.1.7\0') + el(8, 0x18, b'UI', b'1.2.3.4.5\0')
    body += el(8, 0x60, b'CS', b'CT')
    item = struct.pack(e + 'HHI', 0xFFFE, 0xE000, 0xFFFFFFFF) + el(8, 0x1150, b'UI', b'1.2\0') + \
        struct.pack(e + 'HHI', 0xFFFE, 0xE00D, 0)
    seq = el(8, 0x1140, b'SQ', b'')[:-4] + struct.pack(e + 'I', 0xFFFFFFFF) + item + \
        struct.pack(e + 'HHI', 0xFFFE, 0xE0DD, 0)
    body += seq
    body += el(0x20, 0x13, b'IS', b'1 ') + el(0x20, 0x32, b'DS', b'1\\2\\3 ')
    body += el(0x28, 0x2, b'US', us(1)) + el(0x28, 0x4, b'CS', b'MONOCHROME2 ')
    for tag, v in ((0x10, rows), (0x11, columns), (0x100, bits), (0x101, bits), (0x102, bits - 1), (0x103, 0)):
        body += el(0x28, tag, b'US', us(v))
    body += el(0x28, 0x30, b'DS', b'0.5\\0.5 ')
    if pixels is None:
        pixels = bytes(range(rows * columns * bits // 8))
    body += el(0x7FE0, 0x10, b'OW' if bits > 8 else b'OB', pixels)
    return bytes(128) + b'DICM' + dicom_element(2, 0, b'UL', struct.pack('<I', len(meta))) + meta + body


def seeds_dicom_parser(folder, assets):
    for name, uid, implicit, big in (('el', b'1.2.840.10008.1.2.1\0', False, False),
                                     ('il', b'1.2.840.10008.1.2\0', True, False),
                                     ('eb', b'1.2.840.10008.1.2.2\0', False, True)):
        write(folder, 'seed-' + name + '.dcm', dicom_file(uid, implicit, big))


def seeds_dicom_reader(folder, assets):
    seeds_dicom_parser(folder, assets)
    # The compressed transfer syntaxes, made from a slightly larger plane with DCMTK's tools.
    plain = os.path.join(folder, 'plain.dcm')
    write(folder, 'plain.dcm', dicom_file(b'1.2.840.10008.1.2.1\0', False, False, 8, 8, 8,
                                          bytes((x * 7 + y * 3) & 0xFF for y in range(8) for x in range(8))))
    for tool, options, name in (('dcmcrle', [], 'rle.dcm'), ('dcmcjpeg', [], 'jpeg.dcm'),
                                ('dcmcjpeg', ['+e1'], 'lossless.dcm'), ('dcmcjpls', [], 'jpegls.dcm'),
                                ('dcmconv', ['+td'], 'deflated.dcm')):
        subprocess.run([tool] + options + [plain, os.path.join(folder, name)], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# CZI: a tiled two-channel file and a time series.
def czi_segment(name, body):
    return name.ljust(16, b'\0') + struct.pack('<qq', len(body), len(body)) + body


def czi_dims(entries):
    return b''.join(l.ljust(4, b'\0') + struct.pack('<iifi', s, n, float(s), n) for l, s, n in entries)


def czi_entry(pos, d, compression=0):
    return b'DV' + struct.pack('<iqii', 0, pos, 0, compression) + b'\0' * 6 + struct.pack('<i', len(d))


def czi_file(blocks, xml):
    out = bytearray(czi_segment(b'ZISRAWFILE', b'\0' * 80))
    positions = []
    for d, pixels in blocks:
        positions.append(len(out))
        part = struct.pack('<iiq', 0, 0, len(pixels)) + czi_entry(len(out), d) + czi_dims(d)
        out += czi_segment(b'ZISRAWSUBBLOCK', part.ljust(256, b'\0') + pixels)
    directory = len(out)
    body = struct.pack('<I', len(blocks)).ljust(128, b'\0')
    for (d, _), p in zip(blocks, positions):
        body += czi_entry(p, d) + czi_dims(d)
    out += czi_segment(b'ZISRAWDIRECTORY', body)
    metadata = len(out)
    out += czi_segment(b'ZISRAWMETADATA', struct.pack('<i', len(xml)).ljust(256, b'\0') + xml)
    out[32 + 52:32 + 68] = struct.pack('<qq', directory, metadata)
    return bytes(out)


def seeds_czi_parser(folder, assets):
    xml = b'<ImageDocument><SizeX>4</SizeX><SizeY>2</SizeY><SizeC>2</SizeC><TileAcquisitionMode/></ImageDocument>'
    tiles = [([(b'X', 0, 3), (b'Y', 0, 2), (b'Z', 0, 1), (b'T', 0, 1), (b'C', c, 1)], bytes(range(6))) for c in (0, 1)]
    tiles += [([(b'X', 2, 2), (b'Y', 0, 2), (b'Z', 0, 1), (b'T', 0, 1), (b'C', 0, 1)], bytes(4))]
    write(folder, 'tiles.czi', czi_file(tiles, xml))
    xml = (b'<ImageDocument><SizeX>2</SizeX><SizeY>1</SizeY><PixelType>Gray16</PixelType><TimeSeries>1</TimeSeries>'
           b'<SizeT>2</SizeT></ImageDocument>')
    frames = [([(b'X', 0, 2), (b'Y', 0, 1), (b'Z', 0, 1), (b'T', t, 1), (b'C', 0, 1)], bytes(4)) for t in (0, 1)]
    write(folder, 'frames.czi', czi_file(frames, xml))


def seeds_tiff_reader(folder, assets):
    def save(name, data, **options):
        buffer = io.BytesIO()
        tifffile.imwrite(buffer, data, **options)
        write(folder, name, buffer.getvalue())

    ramp = numpy.arange(3 * 6 * 8, dtype=numpy.uint16).reshape(3, 6, 8)
    save('pages16.tif', ramp)
    save('pages8.tif', (ramp & 0xFF).astype(numpy.uint8))
    save('float.tif', ramp.astype(numpy.float32) / 7)
    save('rgb.tif', numpy.zeros((6, 8, 3), numpy.uint8) + 9, photometric='rgb')
    save('planar.tif', numpy.zeros((3, 6, 8), numpy.uint8) + 5, photometric='rgb', planarconfig='separate')
    save('zlib.tif', ramp, compression='zlib')
    save('tiled.tif', numpy.arange(32 * 32, dtype=numpy.uint8).reshape(32, 32), tile=(16, 16))
    save('big.tif', ramp, bigtiff=True)
    save('hyperstack.tif', numpy.arange(2 * 3 * 2 * 6 * 8, dtype=numpy.uint16).reshape(2, 3, 2, 6, 8), imagej=True,
         metadata={'axes': 'TZCYX'}, resolution=(2.0, 2.0))
    save('ome.tif', numpy.arange(2 * 3 * 6 * 8, dtype=numpy.uint8).reshape(2, 3, 6, 8), ome=True,
         metadata={'axes': 'CZYX'})


def lif_file(xml, blocks, version=2, test_value=112):
    text = xml.encode('utf-16-le')
    out = struct.pack('<ii', test_value, len(text) + 5) + b'\x2a' + struct.pack('<i', len(xml)) + text
    for i, block in enumerate(blocks):
        name = ('MemBlock_%d' % i).encode('utf-16-le')
        out += struct.pack('<ii', 0x70, 0) + b'\x2a'
        out += struct.pack('<I' if version == 1 else '<Q', len(block)) + b'\x2a'
        out += struct.pack('<i', len(name) // 2) + name + block
    return out


def lif_xml(version, channels, dims, stamps=-1):
    xml = '<LMSDataContainerHeader Version="%d"><Element Name="series"><Data><Image><ImageDescription><Channels>' % version
    for resolution, increment in channels:
        xml += '<ChannelDescription Resolution="%d"%s/>' % (
            resolution, ' BytesInc="%s"' % increment if increment else '')
    xml += '</Channels><Dimensions>'
    for i, (elements, length, increment) in enumerate(dims):
        xml += '<DimensionDescription DimID="%d" NumberOfElements="%d" Length="%s"%s/>' % (
            i + 1, elements, length, ' BytesInc="%s"' % increment if increment else '')
    xml += '</Dimensions></ImageDescription></Image></Data>'
    if stamps >= 0:
        xml += '<TimeStampList>' + '<TimeStamp/>' * stamps + '</TimeStampList>'
    return xml + '</Element></LMSDataContainerHeader>'


def seeds_lif_reader(folder, assets):
    write(folder, 'one.lif', lif_file(lif_xml(2, [(8, '')], [(4, '1e-3', ''), (3, '1e-3', ''), (2, '2e-3', '')]),
                                      [bytes(range(24))]))
    write(folder, 'two.lif', lif_file(
        lif_xml(2, [(16, '0'), (16, '48')], [(4, '1', '2'), (3, '1', '8'), (2, '1', '96')], 2),
        [bytes(range(192)), b'', bytes(192)]))
    write(folder, 'v1.lif', lif_file(lif_xml(1, [(8, '')], [(2, '1', ''), (2, '1', '')]), [bytes(4)], version=1))


def seeds_zarr_reader(folder, assets):
    attributes = ('{"multiscales": [{"axes": [%s], "datasets": [{"path": "0", "coordinateTransformations": '
                  '[{"type": "scale", "scale": [%s]}]}]}], "omero": {"channels": [%s]}}')
    space = '{"name": "z", "type": "space", "unit": "micrometer"}, {"name": "y", "type": "space"}, ' \
            '{"name": "x", "type": "space", "unit": "micrometer"}'

    def array(shape, chunks, dtype, compressor, separator):
        text = '{"zarr_format": 2, "shape": %s, "chunks": %s, "dtype": "%s", "order": "C", "fill_value": 0, ' \
               '"filters": null, "compressor": %s' % (list(shape), list(chunks), dtype, compressor)
        return text + (', "dimension_separator": "%s"}' % separator if separator else '}')

    blosc = '{"id": "blosc", "cname": "lz4", "clevel": 5, "shuffle": 1, "blocksize": 0}'

    def store(name, group, array_text, chunk):
        write(folder, name, group.encode() + b'\0' + array_text.encode() + b'\0' + chunk)

    store('zyx.bin', attributes % (space, '1, 0.5, 0.5', ''), array([2, 4, 6], [2, 4, 4], '|u1', 'null', '.'),
          bytes(range(2 * 4 * 4)))
    store('tczyx.bin', attributes % ('{"name": "t", "type": "time"}, {"name": "c", "type": "channel"}, ' + space,
                                     '1, 1, 1, 0.5, 0.5', '{"label": "a"}, {"label": "b"}'),
          array([2, 2, 2, 4, 4], [1, 1, 2, 4, 4], '<u2', 'null', '/'), bytes(64))
    # A blosc chunk as the zarr library writes it: the header and the bytes, stored uncompressed.
    payload = bytes(range(32))
    chunk = struct.pack('<BBBBIII', 2, 1, 0x2, 1, len(payload), len(payload), len(payload) + 16) + payload
    store('blosc.bin', attributes % (space, '1, 1, 1', ''), array([2, 4, 4], [2, 4, 4], '|u1', blosc, ''), chunk)


def seeds_obj_reader(folder, assets):
    write(folder, 'model.obj', 'mtllib m.mtl\nv 0 0 0 255 0 0\nv 1 0 0 0.5 1.0 0\nv 1 1 0 1 2 3\nv 0 1 0 9 9 9\n'
          'vt 0.5 0.5\nvn 0 0 1\ng a b\nusemtl red\nf 1/1/1 2//1 3/1 -1\no thing\nt crease 2/1/1 1 2 0.5 sharp\n'
          'f 1 2 3 4\n')
    write(folder, 'lib.mtl', 'newmtl red\nKa 1 0 0\nKd 1 0.5 0\nNs 10\nd 0.5\nTr 0.25\nillum 2\nmap_Kd -o 1 1 tex.png\n'
          'bump b.png\nrefl sky.png\n')


# A stored mesh record: LZ4 blocks of literals only, so that no compressor is needed.
def lz4_literals(data):
    n = len(data)
    token, extra = (n, b'') if n < 15 else (15, b'\xff' * ((n - 15) // 255) + bytes([(n - 15) % 255]))
    return bytes([token << 4]) + extra + data


def mesh_record(stride, vertices, index_size, indices, box=(0, 0, 0, 1, 1, 1)):
    vertex_bytes = b''.join(struct.pack('<%df' % stride, *v) for v in vertices)
    index_bytes = struct.pack('<%d%s' % (len(indices), 'H' if index_size == 2 else 'I'), *indices)

    def block(raw):
        packed = lz4_literals(raw)
        return struct.pack('<i', len(packed)) + packed

    return block(vertex_bytes) + struct.pack('<ii', len(vertex_bytes), stride) + block(index_bytes) + \
        struct.pack('<ii', len(index_bytes), index_size) + struct.pack('<6f', *box)


def seeds_mesh_record(folder, assets):
    normal = struct.unpack('<f', bytes([0, 0, 127, 1]))[0]
    colour = struct.unpack('<f', bytes([255, 128, 0, 1]))[0]
    for stride in (4, 5, 6, 7):
        extra = {4: [], 5: [colour], 6: [0.5, 0.25], 7: [colour, 0.5, 0.25]}[stride]
        vertices = [[x, y, 0, normal] + extra for x, y in ((0, 0), (1, 0), (1, 1), (0, 1))]
        for index_size in (2, 4):
            write(folder, 'mesh%d_%d.bin' % (stride, index_size),
                  mesh_record(stride, vertices, index_size, [0, 1, 2, 0, 2, 3]))


def seeds_cif_parser(folder, assets):
    write(folder, 'plain.cif', 'data_x\n_entry.id 1ABC\nloop_\n_struct_conn.id\n_struct_conn.ptnr1_label_atom_id\n'
          'c1 "O5\'"\n;text\nfield\n;\nN\nloop_\n_atom_site.id\n_atom_site.label_atom_id\n'
          '_atom_site.Cartn_x\n1 N 1.5\n2 \'it\'s\' -2e3\ndata_y\n_atom_site.id 3\n')
    write(folder, 'pdbx.cif', '#\\#CIF_2.0\ndata_p\n#\n_audit_conform.dict_name mmcif_pdbx.dic\n'
          '_audit_conform.dict_version 5.3\n#\n_struct.title\n;\n_atom_site.id x\n;\n#\nloop_\n'
          '_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n_atom_site.Cartn_x\n'
          'ATOM   1 N       10.500\nHETATM 2 "O5\'"   9.000 \nATOM   3 \'N\' 1\'  12.000\n#\n'
          '_audit_syntax.case_sensitive_flag Y\n_audit_syntax.fixed_width atom_site\n#\n')


def seeds_pdb_text_parser(folder, assets):
    atoms = ('HEADER    SEED\n'
             'ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n'
             'ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C\n'
             'ATOM      3  CB  ALA A   1       9.000   5.000  -4.000  1.00  0.00\n'
             'HETATM    4 MG    MG B   2       1.000   2.000   3.000  1.00  0.00          MG\n'
             'ATOM      5  CA  ALA A   2       1.0     2.0     3.0\n'
             'TER\nCONECT    1    2    3\nCONECT    4    1    2    3    5    1\nEND\n')
    write(folder, 'lf.pdb', atoms)
    write(folder, 'crlf.pdb', atoms.replace('\n', '\r\n'))
    write(folder, 'cr.pdb', atoms.replace('\n', '\r'))


def seeds_block_file(folder, assets):
    # Written by the engine itself: see fuzz_block_file_seed, which run-fuzz calls.
    pass


# Mask octree files of blocks of 4 voxels, height 1, each after the length of its
# index backup and the backup itself.
def mask_file(records, stale=()):
    head = struct.pack('<9i', 0x5EDA8A6D, 2, 4, 4, 4, 1, 1, 1, 1)
    entries = [0] * 16
    body = b''
    for node in records:
        entries[node] = len(head) + len(body)
        payload = bytes((i * 7 + node) & 0xFF for i in range(128))
        body += b'fvgu' + struct.pack('<4I', len(payload), 0, node, 2) + payload + b'ixhF'
    for node in stale:
        entries[node] |= 1
    offset = len(head) + len(body)
    table = struct.pack('<3i', 16, 9, 16) + struct.pack('<16Q', *entries) + struct.pack('<Q', offset) + b'INDX'
    return head + body + table, struct.pack('<QQ', offset, offset + len(table)) + table


def seeds_mask_file(folder, assets):
    empty, empty_backup = mask_file([])
    full, full_backup = mask_file([0, 1, 5, 8], stale=[2, 5])
    write(folder, 'empty.bin', struct.pack('<H', 0) + empty)
    write(folder, 'records.bin', struct.pack('<H', len(full_backup)) + full_backup + full)
    # An append cut off after the backup was taken.
    write(folder, 'cut.bin', struct.pack('<H', len(empty_backup)) + empty_backup + full[:len(full) - 30])


def seeds_zip_archive(folder, assets):
    for name, method in (('stored.zip', zipfile.ZIP_STORED), ('deflated.zip', zipfile.ZIP_DEFLATED)):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, 'w', method) as archive:
            archive.writestr('a.txt', 'alpha ' * 20)
            archive.writestr('folder/b.bin', bytes(range(64)))
            archive.writestr('folder/deeper/c.xml', '<x/>')
            archive.writestr('empty/', '')
        write(folder, name, buffer.getvalue())
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED, allowZip64=True) as archive:
        with archive.open('zip64.bin', 'w', force_zip64=True) as member:
            member.write(bytes(100))
    write(folder, 'zip64.zip', buffer.getvalue())


def seeds_pvr_texture(folder, assets):
    copy_assets(folder, assets, '.pvr')

    def pvr(fmt_low, fmt_high, width, height, mips, faces, data, metadata=b''):
        return struct.pack('<13I', 0x03525650, 0, fmt_low, fmt_high, 0, 0, height, width, 1, 1, faces, mips,
                           len(metadata)) + metadata + data

    write(folder, 'rgba.pvr', pvr(0x61626772, 0x08080808, 4, 2, 1, 1, bytes(range(32))))
    write(folder, 'mips.pvr', pvr(0x61626772, 0x08080808, 4, 4, 3, 1, bytes(64 + 16 + 4), b'meta'))
    write(folder, 'dxt1.pvr', pvr(7, 0, 8, 8, 1, 1, bytes(32)))
    write(folder, 'dxt5cube.pvr', pvr(11, 0, 4, 4, 1, 6, bytes(16 * 6)))


def seeds_model_file(folder, assets):
    copy_assets(folder, assets, '.bdae', 'models')


def seeds_gui_document(folder, assets):
    copy_assets(folder, assets, '.xml', 'Menus')
    write(folder, 'widgets.xml', '<?xml version="1.0"?>\n<body name="root">\n'
          '  <position left.abs="0.5" width.abs="0.2" />\n'
          '  <element name="plain" class="static"><proxy shader="GUIQuad" color="255,0,0,255" /></element>\n'
          '  <element name="check" class="CheckBox" action="toggle" argument="7" checked="yes" />\n'
          '  <element name="slider" class="Slider" min="-2" max="8" increment="0.5" action="s" argument="a">\n'
          '    <element name="knob"><position left.abs="0" width.abs="0.2" /></element>\n'
          '  </element>\n'
          '  <element name="list" class="ScrollWindow" internalLengthPt="640" direction="horizontal" />\n'
          '  <element name="time" class="Timeline" seconds="2.5" />\n'
          '  <element name="caption" class="Label" text="Hello" align0="LEFT" align1="TOP" />\n'
          '</body>\n')


def seeds_config_xml(folder, assets):
    for name in ('DefaultVarConfig.xml', 'ConstantsConfig.xml'):
        shutil.copy(os.path.join(assets, name), os.path.join(folder, name))
    write(folder, 'types.xml', '<?xml version="1.0"?>\n<root>\n <bool name="a" value="true"/>\n'
          ' <int name="b" value="-3"/>\n <float name="c" value="1.5e3"/>\n <vec2 name="d" value="1 2"/>\n'
          ' <vec3 name="e" value="1,2,3"/>\n <vec4 name="f" value="1 2 3 4"/>\n <quat name="g" value="1 0 0 0"/>\n'
          ' <mat3 name="h" value="1 0 0 0 1 0 0 0 1"/>\n <mat4 name="i" value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>\n'
          ' <string name="maxLevel" value="x"/>\n <int name="maxLevel" value="4"/>\n</root>\n')


def seeds_swc_file(folder, assets):
    text = ('# a comment\n# another\n1 1 0 0 0 1 -1\n2 3 1 0 0 0.5 1\n3 3 2 1 0 0.5 2\n4 2 2 -1 0 0.5 2\n'
            '5 2 3 -1 1 0.25 4\n10 1 9 9 9 1 -1\n11 0 8 9 9 1 10\n')
    for selector in (0, 1):
        write(folder, 'tree%d.swc' % selector, bytes([selector]) + text.encode())


def seeds_hoc_file(folder, assets):
    write(folder, 'cell.hoc', 'create sections[3]\nobjref soma\nsoma = new SectionList()\nobjref dendrite\n'
          'dendrite = new SectionList()\nsections[0] soma.append()\nsections[0] {\n  pt3dadd(0, 0, 0, 2)\n'
          '  pt3dadd(1, 0, 0, 2)\n}\nsections[1] dendrite.append()\nconnect sections[1](0), sections[0](1)\n'
          'sections[1] {\n  pt3dadd(1, 0, 0, 1)\n  pt3dadd(2, 1, 0, 1)\n  pt3dadd(3, 1.5, 0.25, 0.5)\n}\n'
          'connect sections[2](0), sections[1](1)\nsections[2] {\n  pt3dadd(3, 1.5, 0.25, 0.5)\n'
          '  pt3dadd(4, 2, 1, 0.5)\n}\n')


def seeds_count_files(folder, assets):
    write(folder, 'counts.csv', b'\0color,x,y,z\nRed,1,2,3\nGreen,6,7,3\n4, 5,5,5\n# Sample Mean: 1,2,3,4\n')
    write(folder, 'counts.json', b'\1{"Red": [{"x": 1, "y": 2, "z": 3}], "Green": [{"x": 0.5, "y": -1, "z": 2}],'
          b' "statistics": {"count": 2}}')
    write(folder, 'vaa3d.csv', b'\2##x,y,z,radius,shape,name,comment, color_r,color_g,color_b\n'
          b'10,20,30,1,1,,,255,0,0\n# a note\n1,2,3,0,0,n,c,0,255,0\n')


def seeds_measurement_files(folder, assets):
    write(folder, 'distances.csv', b'\0type,x1,y1,z1,x2,y2,z2\ndistance,1,2,3,4,5,6\nangle,0,0,0,1,0,0,0,1,0\n'
          b'1,1,1,2,2,2\n')
    write(folder, 'measurements.json', b'\1{"distances": [{"points": [{"x": 1, "y": 2, "z": 3}, '
          b'{"x": 4, "y": 5, "z": 6}]}], "angles": [{"points": [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0},'
          b' {"x": 0, "y": 1, "z": 0}]}]}')


def seeds_trace_files(folder, assets):
    write(folder, 'traces.csv', b'\0name,frame,x,y,z\ntrace 1,0,1,2,3\ntrace 1,1,2,2,3\ntrace 2,0,5,5,5\n')
    write(folder, 'traces.json', b'\1{"trace 1": [{"frame": 0, "x": 1, "y": 2, "z": 3}, '
          b'{"frame": 1, "x": 2, "y": 2, "z": 3}], "trace 2": [{"frame": 4, "x": 5, "y": 5, "z": 5}]}')


def seeds_multivariate_csv(folder, assets):
    write(folder, 'header.csv', b'\1id,x,y,z,label,score\n1,0.5,1,2,cell a,3e2\n2,1.5,2,3,cell b,-4\n3,2,2,2,,7\n')
    write(folder, 'plain.csv', b'\0 1 , 2 , 3 , text\n4,5,6,more\n')


def seeds_fbx_reader(folder, assets):
    # The loader tests' fixtures: meshes, texture coordinates, materials and embedded images.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'foundation', 'meshmanager'))
    import write_fbx
    write_fbx.main(folder)


# World-state snapshots: a versioned fixed record, then a dynamic block of slot
# offsets and bytes.
def world_state_record(version):
    record = bytearray(6556)
    struct.pack_into('<i', record, 6552, version)
    later = {1: 0, 3: 256, 20: 904, 29: 1428}[version]
    return bytes(record) + bytes(later)


def world_state_block(slots, values):
    offsets, data = [], b''
    for value in values[:slots]:
        offsets.append(len(data))
        data += value
    return struct.pack('<Q', slots) + b''.join(struct.pack('<Q', o) for o in offsets) + \
        struct.pack('<Q', len(data)) + data


def seeds_world_state_snapshot(folder, assets):
    text = struct.pack('<i', 4) + b'Mesh'
    names = struct.pack('<i', 32) + struct.pack('<i', 3) + b'Ada' + struct.pack('<i', 0) * 31
    arrow = struct.pack('<i', 1) + struct.pack('<8f', 1, 2, 3, 1, 4, 5, 6, 1) + struct.pack('<2f', 0, 1) + \
        struct.pack('<8i', 255, 0, 0, 255, 0, 255, 0, 255) + struct.pack('<3f', 2, 0.1, 0.2) + struct.pack('<i', 7)
    values = [text, b'', b'', b'', names, names, names, struct.pack('<i', 0), struct.pack('<i', 0), arrow] + \
        [struct.pack('<i', 0)] * 19 + [text]
    write(folder, 'current.bin', world_state_record(29) + world_state_block(30, values))
    write(folder, 'older.bin', world_state_record(20) + world_state_block(29, values))
    write(folder, 'oldest.bin', world_state_record(1) + world_state_block(0, values))
    write(folder, 'third.bin', world_state_record(3) + world_state_block(10, values))


def session_datagram(sequence, kind, payload, group_id=0, group_size=1):
    header = struct.pack('<IIIBBQIHH', sequence, 0, 0, ord(kind), 0, 0, 0, group_id, group_size)
    return b'zv01' + header + payload


def framed(*datagrams):
    return b''.join(struct.pack('<H', len(d)) + d for d in datagrams)


def seeds_bdelta(folder, assets):
    old = bytes(range(200))
    new = old[:50] + b'\xf0\xf1\xf2\xf3' + old[54:150]
    write(folder, 'script.bin', struct.pack('<H', len(old)) + old + b'\x0b\x05\x32\x06\x04\x07\x04\xf0\xf1\xf2\xf3'
          b'\x05\x60')
    write(folder, 'verbatim.bin', struct.pack('<H', 3) + b'abc' + b'\x0aabXc')
    write(folder, 'edited.bin', struct.pack('<H', len(old)) + old + new)


def seeds_session_datagram(folder, assets):
    head = struct.pack('<i', 204) + struct.pack('<i', 1) + struct.pack('<16f', *range(16))
    write(folder, 'records.bin', framed(session_datagram(1, 'h', head + head)))
    body = bytes(range(256)) * 12
    room = 1400 - 38
    pieces = [body[i:i + room] for i in range(0, len(body), room)]
    fragments = [session_datagram(2, 'h', struct.pack('<i', 400) + piece, i, len(pieces)) for i, piece in enumerate(pieces)]
    write(folder, 'fragments.bin', framed(*reversed(fragments)))
    message = struct.pack('<III', 3, 9, 0) + struct.pack('<I', 3000) + bytes(3000) + struct.pack('<I', 0)
    parts = [message[:1366]] + [message[:8] + message[i:i + 1358] for i in range(1366, len(message), 1358)]
    write(folder, 'world_state.bin', framed(*[session_datagram(10 + i, 'g', part, i, len(parts))
                                            for i, part in enumerate(parts)]))
    text = lambda t: struct.pack('<i', len(t)) + t
    write(folder, 'discovery.bin', framed(session_datagram(0, 'f', text(b'Lab') + text(b'') + text(b'0' * 64), 0, 0)))
    record = struct.pack('<i', 700) + text(b'slide.png') + struct.pack('<Q', 4) + b'\x89PNG'
    write(folder, 'tcp.bin', struct.pack('<Q', 8 + len(record)) + record + bytes(8))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    target, folder = sys.argv[1], sys.argv[2]
    assets = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), '..', '..', 'assets')
    os.makedirs(folder, exist_ok=True)
    globals()['seeds_' + target](folder, assets)


if __name__ == '__main__':
    main()
