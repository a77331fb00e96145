#!/usr/bin/python3
"""Gives every ray-casting variant under assets/shaders/DVR/ the shared brick body.

Each variant file keeps its own head (version, option defines and the render's
uniforms, up to the "out vec4 o_color;" line); the body after it is replaced by
RayCast.glsl, with the render mode defined from the file name's prefix.
Run after editing RayCast.glsl and commit the result.
"""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
folder = here.parent.parent / "assets" / "shaders" / "DVR"
body = (here / "RayCast.glsl").read_text()
marker = "out vec4 o_color;\n"

for path in sorted(folder.glob("*.fs")):
    if path.name in ("voxelBlit.fs", "depthBlit.fs", "depthBlitMS.fs"):
        continue
    text = path.read_text()
    if marker not in text:
        sys.exit(f"{path.name}: no '{marker.strip()}' line")
    head = text[: text.index(marker) + len(marker)]
    head = head.replace("in vec3 v_position;\n", "")
    mode = path.stem.split("-")[0].upper()
    # A head written by an earlier run already has its mode define: drop it, so
    # that running the script twice gives the same file.
    lines = [l for l in head.splitlines(keepends=True) if not l.startswith("#define MODE_")]
    # The mode define goes after the version line, beside the option defines.
    lines.insert(1, f"#define MODE_{mode}\n")
    path.write_text("".join(lines) + body)
