#!/usr/bin/python3
"""The conversion a napari user would run instead of the engine's: tifffile reads
the TIFF, dask and zarr write it with Blosc-LZ4 (zarr's default compressor) as a
pyramid of the levels the engine writes, each level read back from the store and
halved by the mean of 2 x 2 x 2 voxels.

Chunks are the engine's brick size for the volume, so both write the same number
of pieces per level. Without dask the same chunk work runs on a thread pool and
the summary says so.

Usage: zarr_pipeline.py <input.tif> <output folder> [--threads N]
Prints one line "seconds <s> levels <n> mode <dask|threads> bytes <stored bytes>".
"""

import argparse
import concurrent.futures
import os
import shutil
import sys
import time

import numpy
import tifffile
import zarr
from numcodecs import Blosc

MAX_BRICK_VOXELS = 67108864


def engine_layout(shape_zyx):
    """The engine's brick size (z, y, x) and its number of halvings for a volume."""
    z, y, x = shape_zyx
    height = 0
    while x * y * z > MAX_BRICK_VOXELS:
        x, y, z = x // 2 + x % 2, y // 2 + y % 2, z // 2 + z % 2
        height += 1
    round4 = lambda side: (side + 3) // 4 * 4
    return (round4(z), round4(y), round4(x)), height


def halve(block):
    """The rounded mean of each 2 x 2 x 2 cube; an odd last plane, row or column is
    left out, as dask's coarsen with trim_excess does."""
    z, y, x = (side - side % 2 for side in block.shape)
    cubes = block[:z, :y, :x].reshape(z // 2, 2, y // 2, 2, x // 2, 2)
    total = cubes.sum(axis=(1, 3, 5), dtype=numpy.uint32)
    return ((total + 4) // 8).astype(block.dtype)


def write_with_dask(source, root, chunks, levels, threads):
    import dask
    import dask.array as da

    compressor = Blosc(cname="lz4", clevel=5, shuffle=Blosc.SHUFFLE)
    level = da.from_array(source, chunks=chunks)
    with dask.config.set(scheduler="threads", num_workers=threads):
        for index in range(levels):
            level.to_zarr(root, component=str(index), compressor=compressor, overwrite=True)
            if index + 1 < levels:
                stored = da.from_zarr(root, component=str(index))
                level = da.coarsen(numpy.mean, stored, {0: 2, 1: 2, 2: 2}, trim_excess=True)
                level = level.round().astype(source.dtype).rechunk(chunks)


def write_with_threads(source, root, chunks, levels, threads):
    compressor = Blosc(cname="lz4", clevel=5, shuffle=Blosc.SHUFFLE)
    group = zarr.open_group(root, mode="w")
    current = source
    for index in range(levels):
        target = group.create_dataset(str(index), shape=current.shape, chunks=chunks, dtype=current.dtype,
                                      compressor=compressor)
        starts = [(z, y, x) for z in range(0, current.shape[0], chunks[0])
                  for y in range(0, current.shape[1], chunks[1]) for x in range(0, current.shape[2], chunks[2])]

        def store(start):
            z, y, x = start
            piece = numpy.ascontiguousarray(current[z:z + chunks[0], y:y + chunks[1], x:x + chunks[2]])
            target[z:z + piece.shape[0], y:y + piece.shape[1], x:x + piece.shape[2]] = piece

        with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
            list(pool.map(store, starts))
        if index + 1 < levels:
            # The next level from the stored one, chunk by chunk: chunk sides are even,
            # so each chunk halves into its own part of the level.
            shape = tuple(max(1, side // 2) for side in current.shape)
            halved = numpy.empty(shape, dtype=current.dtype)

            def shrink(start):
                z, y, x = start
                result = halve(target[z:z + chunks[0], y:y + chunks[1], x:x + chunks[2]])
                halved[z // 2:z // 2 + result.shape[0], y // 2:y // 2 + result.shape[1],
                       x // 2:x // 2 + result.shape[2]] = result

            with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
                list(pool.map(shrink, starts))
            current = halved


def stored_bytes(root):
    total = 0
    for folder, _, files in os.walk(root):
        for name in files:
            total += os.path.getsize(os.path.join(folder, name))
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tiff")
    parser.add_argument("output")
    parser.add_argument("--threads", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()
    if args.threads < 1:
        parser.error("--threads must be at least 1")

    start = time.perf_counter()
    source = tifffile.imread(args.tiff)
    if source.ndim != 3:
        print(f"{args.tiff}: a 3-D stack is expected, found {source.ndim} dimensions", file=sys.stderr)
        return 1
    chunks, height = engine_layout(source.shape)
    chunks = tuple(min(c, s) for c, s in zip(chunks, source.shape))
    root = os.path.join(args.output, "volume.zarr")
    shutil.rmtree(root, ignore_errors=True)
    try:
        import dask  # noqa: F401
        mode = "dask"
    except ImportError:
        mode = "threads"
    if mode == "dask":
        write_with_dask(source, root, chunks, height + 1, args.threads)
    else:
        write_with_threads(source, root, chunks, height + 1, args.threads)
    seconds = time.perf_counter() - start
    print(f"seconds {seconds:.3f} levels {height + 1} mode {mode} bytes {stored_bytes(root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
