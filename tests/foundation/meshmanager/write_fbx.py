"""Writes the binary FBX fixtures of the mesh loader tests into a folder.

Independent of the engine's reader: records, properties and arrays are laid out
here from the binary FBX layout (7.4 with 32-bit offsets, 7.5 with 64-bit ones).
Usage: write_fbx.py <folder>
"""
import os
import struct
import sys
import zlib


def prop(kind, value):
    if kind in "YCILFD":
        fmt = {"Y": "<h", "C": "<B", "I": "<i", "L": "<q", "F": "<f", "D": "<d"}[kind]
        return kind.encode() + struct.pack(fmt, value)
    if kind in "SR":
        data = value if isinstance(value, bytes) else value.encode()
        return kind.encode() + struct.pack("<I", len(data)) + data
    values, compressed = value
    fmt = {"d": "d", "f": "f", "i": "i", "l": "q", "b": "B"}[kind]
    raw = struct.pack("<%d%s" % (len(values), fmt), *values)
    data = zlib.compress(raw) if compressed else raw
    return kind.encode() + struct.pack("<III", len(values), 1 if compressed else 0, len(data)) + data


def record(name, props, children, offset, large):
    header = 25 if large else 13
    properties = b"".join(prop(k, v) for k, v in props)
    position = offset + header + len(name) + len(properties)
    body = b""
    for child in children:
        data = record(*child, position, large)
        body += data
        position += len(data)
    if children:
        body += b"\0" * header
        position += header
    fmt = "<QQQB" if large else "<IIIB"
    return struct.pack(fmt, position, len(props), len(properties), len(name)) + name.encode() + properties + body


def document(nodes, version):
    large = version >= 7500
    out = b"Kaydara FBX Binary  \0\x1a\0" + struct.pack("<I", version)
    for node in nodes:
        out += record(*node, len(out), large)
    return out + b"\0" * (25 if large else 13)


def png(width, height, rgb):
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def scene(meshes, version=7400):
    """meshes: dicts of verts, polys, optional uv (per corner) and materials, each
    None (no texture) or a dict of name and content (None: a video without content)."""
    objects, links = [], []
    ids = [1000]

    def new_id():
        ids[0] += 1
        return ids[0]

    for mesh in meshes:
        geometry, model = new_id(), new_id()
        children = [("Vertices", [("d", (mesh["verts"], True))], []),
                    ("PolygonVertexIndex", [("i", (mesh["polys"], False))], [])]
        if mesh.get("uv"):
            children.append(("LayerElementUV", [("I", 0)], [
                ("MappingInformationType", [("S", "ByPolygonVertex")], []),
                ("ReferenceInformationType", [("S", "Direct")], []),
                ("UV", [("d", (mesh["uv"], False))], [])]))
        objects.append(("Geometry", [("L", geometry), ("S", "g\x00\x01Geometry"), ("S", "Mesh")], children))
        objects.append(("Model", [("L", model), ("S", "m\x00\x01Model"), ("S", "Mesh")], []))
        links.append(("C", [("S", "OO"), ("L", geometry), ("L", model)], []))
        for texture in mesh.get("materials", []):
            material = new_id()
            objects.append(("Material", [("L", material), ("S", "mat\x00\x01Material"), ("S", "")], []))
            links.append(("C", [("S", "OO"), ("L", material), ("L", model)], []))
            if texture is None:
                continue
            node = new_id()
            objects.append(("Texture", [("L", node), ("S", "t\x00\x01Texture"), ("S", "")], [
                ("RelativeFilename", [("S", texture["name"])], []),
                ("FileName", [("S", "C:\\textures\\" + texture["name"])], [])]))
            links.append(("C", [("S", "OP"), ("L", node), ("L", material), ("S", "DiffuseColor")], []))
            video = new_id()
            content = [] if texture["content"] is None else [("Content", [("R", texture["content"])], [])]
            objects.append(("Video", [("L", video), ("S", "v\x00\x01Video"), ("S", "Clip")], content))
            links.append(("C", [("S", "OO"), ("L", video), ("L", node)], []))
    header = ("FBXHeaderExtension", [], [("FBXVersion", [("I", version)], [])])
    return document([header, ("Objects", [], objects), ("Connections", [], links)], version)


QUAD = {"verts": [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], "polys": [0, 1, 2, -4]}
TRIANGLE = {"verts": [0, 0, 1, 1, 0, 1, 0, 1, 1], "polys": [0, 1, -3]}
UV = [0, 0, 1, 0, 1, 1, 0, 1]
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255)]


def textured(materials):
    return dict(QUAD, uv=UV, materials=materials)


def damaged_arrays():
    """The quad with its compressed vertex array spoiled: a broken zlib stream, a
    declared length the stream does not fill, and one far beyond what it could hold."""
    good = scene([QUAD])
    stream = zlib.compress(struct.pack("<%dd" % len(QUAD["verts"]), *QUAD["verts"]))
    at = good.index(stream)
    head = at - 12  # length, encoding, stored bytes

    def patched(offset, data):
        out = bytearray(good)
        out[offset:offset + len(data)] = data
        return bytes(out)

    return {
        "badstream.fbx": patched(at + 2, b"\xff" * 6),
        "badlength.fbx": patched(head, struct.pack("<I", len(QUAD["verts"]) + 3)),
        "hugelength.fbx": patched(head, struct.pack("<I", 100000000)),
    }


def main(folder):
    files = {
        "quads.fbx": scene([QUAD, TRIANGLE]),
        "large.fbx": scene([QUAD], version=7500),
        "textured.fbx": scene([textured([{"name": "red.png", "content": png(4, 4, COLOURS[0])}])]),
        "five.fbx": scene([textured([{"name": "c%d.png" % i, "content": png(4, 4, c)} for i, c in enumerate(COLOURS)])]),
        "noembed.fbx": scene([textured([None])]),
        "corrupt.fbx": scene([textured([{"name": "lost.png", "content": None}])]),
        "escape.fbx": scene([textured([{"name": "../../config.xml", "content": png(4, 4, COLOURS[0])}])]),
        "ascii.fbx": b"; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n}\n",
    }
    files["truncated.fbx"] = files["quads.fbx"][: len(files["quads.fbx"]) // 2]
    files.update(damaged_arrays())
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
