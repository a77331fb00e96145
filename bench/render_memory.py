#!/usr/bin/python3
"""The headless render of projects larger than memory: wall time and peak memory.

Generates 16-bit volumes of 1, 4 and 8 GiB (a dozen smooth blobs over uniform noise,
as bench/convert's "smooth" kind looks), writes each as a BigTIFF with tifffile, converts
it with `zovista convert` (bricks of 512 x 512 x 256) and renders it with
`zovista render --mode mip` at 1280 x 720 under the time command. Prints, per
volume, the render's wall time and the render process's peak resident size, and the
ratio of the largest peak to the smallest (a render sized by its picture holds about
the same whatever the project's size):

  ratio: render_memory.<size>.seconds <s> lower
  ratio: render_memory.<size>.peak_gb <GB> lower
  ratio: render_memory.peak_spread <largest over smallest> lower

Usage: render_memory.py [--keep FOLDER] [--sizes 1,4,8] [--render-args "..."]
  --keep    where the projects are made and kept between runs (made once; by default a
            temporary folder that is removed at the end). Each TIFF is deleted once
            converted: the largest needs 8 GiB of disk for its TIFF and 8 for its project.
Run from the repository's root after scripts/build, with a display (xvfb-run) for the
render; it is not a test.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import numpy
import tifffile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ZOVISTA = os.environ.get("ZV_ZOVISTA", os.path.join(ROOT, "build", "release", "bin", "zovista"))
# x, y, z of each size in GiB of 16-bit voxels. The conversion halves a volume until
# a brick holds at most 64 Mi voxels: 512 x 512 x 256 for 1 and 8 GiB, 256 x 512 x 256
# for this 4 GiB volume (no 4 GiB volume has bricks of 64 Mi voxels).
SHAPES = {1: (1024, 1024, 512), 4: (1024, 2048, 1024), 8: (2048, 2048, 1024)}


def planes(shape, seed=7):
    """The volume's planes, one at a time: separable Gaussian blobs plus noise."""
    x, y, z = shape
    rng = numpy.random.default_rng(seed)
    centres = rng.uniform(0.0, 1.0, (12, 3)) * (x, y, z)
    widths = rng.uniform(0.08, 0.2, (12, 1)) * (x, y, z)
    gx = numpy.exp(-(((numpy.arange(x)[None, :] - centres[:, 0:1]) / widths[:, 0:1]) ** 2)).astype(numpy.float32)
    gy = numpy.exp(-(((numpy.arange(y)[None, :] - centres[:, 1:2]) / widths[:, 1:2]) ** 2)).astype(numpy.float32)
    gz = numpy.exp(-(((numpy.arange(z)[None, :] - centres[:, 2:3]) / widths[:, 2:3]) ** 2)).astype(numpy.float32)
    for k in range(z):
        weights = gz[:, k]
        plane = numpy.einsum("b,by,bx->yx", weights * 30000.0, gy, gx, optimize=True)
        plane += rng.integers(0, 2000, (y, x), dtype=numpy.uint16)
        yield numpy.minimum(plane, 65535.0).astype(numpy.uint16)


def make_project(folder, size, home):
    name = f"Blobs{size}GiB"
    project = os.path.join(folder, name)
    if os.path.exists(os.path.join(project, name + ".zvg")):
        return project
    shape = SHAPES[size]
    tiff = os.path.join(folder, name + ".tif")
    print(f"Writing {tiff} ({shape[0]} x {shape[1]} x {shape[2]}) ...", file=sys.stderr, flush=True)
    tifffile.imwrite(tiff, planes(shape), shape=(shape[2], shape[1], shape[0]), dtype=numpy.uint16, bigtiff=True,
                     photometric="minisblack")
    print(f"Converting {tiff} ...", file=sys.stderr, flush=True)
    subprocess.run([ZOVISTA, "convert", tiff, "--out", folder, "--name", name], check=True,
                   env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL)
    os.remove(tiff)
    return project


def render(project, out, home, extra):
    """Wall seconds and peak resident bytes of one render."""
    command = ["/usr/bin/time", "-f", "%e %M", ZOVISTA, "render", project, "--out", out, "--mode", "mip",
               "--size", "1280x720"] + extra
    result = subprocess.run(command, env=dict(os.environ, HOME=home), capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"render of {project} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    for line in result.stdout.splitlines():
        if line.startswith("Drawn from "):
            print(f"  {os.path.basename(project)}: {line}", file=sys.stderr)
    seconds, kib = re.findall(r"^([0-9.]+) ([0-9]+)$", result.stderr, re.MULTILINE)[-1]
    return float(seconds), int(kib) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keep")
    parser.add_argument("--sizes", default="1,4,8")
    parser.add_argument("--render-args", default="")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    folder = args.keep or tempfile.mkdtemp(prefix="zovista-bench-render-memory-")
    os.makedirs(folder, exist_ok=True)
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    try:
        peaks = []
        for size in sizes:
            project = make_project(folder, size, home)
            seconds, peak = render(project, os.path.join(folder, f"Blobs{size}GiB.png"), home,
                                   shlex.split(args.render_args))
            peaks.append(peak)
            print(f"ratio: render_memory.{size}GiB.seconds {seconds:.2f} lower")
            print(f"ratio: render_memory.{size}GiB.peak_gb {peak / 1e9:.3f} lower")
        if len(peaks) > 1:
            print(f"ratio: render_memory.peak_spread {max(peaks) / min(peaks):.3f} lower")
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
