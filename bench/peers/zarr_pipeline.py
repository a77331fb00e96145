#!/usr/bin/python3
"""The conversion a zarr user would run instead of the engine's: tifffile reads
the TIFF into memory, dask and zarr write it as a pyramid of the levels the engine
writes, each level the rounded mean of 2 x 2 x 2 voxels of the one before.

Layouts (--chunks):
  256     zarr's default compressor (Blosc-LZ4, byte shuffle, level 5), 256^3
          chunks; every level computed from the previous one in memory, all levels
          written by one dask graph, nothing read back. What a zarr user writes.
  auto    the same with the chunk shape zarr guesses for each level.
  engine  the layout of the engine's bricks (chunks of up to 64 Mi voxels, so Blosc
          and dask get few, large pieces of work), every level read back from the
          store before it is halved. Not how zarr users write a pyramid: kept to
          compare with earlier figures.

Usage: zarr_pipeline.py <input.tif> <output folder> [--threads N] [--chunks 256|auto|engine]
Prints one line "seconds <s> levels <n> bytes <stored bytes> mode <how it ran>".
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


def write_pyramid(source, root, chunks, levels, threads):
    """All levels in one dask graph: each level is the mean of the previous one's
    cubes, stored into a zarr array with zarr's default compressor. chunks is a side
    length, or None for zarr's own guess. Returns the chunk shape of the first level."""
    import dask
    import dask.array as da

    group = zarr.open_group(root, mode="w")
    sources = []
    targets = []
    level = None
    for index in range(levels):
        shape = source.shape if level is None else level.shape
        if chunks is None:
            target = group.create_dataset(str(index), shape=shape, dtype=source.dtype)
        else:
            target = group.create_dataset(str(index), shape=shape, dtype=source.dtype,
                                          chunks=tuple(min(chunks, side) for side in shape))
        level = da.from_array(source, chunks=target.chunks) if level is None else level.rechunk(target.chunks)
        sources.append(level)
        targets.append(target)
        if index + 1 < levels:
            # coarsen wants chunks of even sides (but the last along an axis).
            even = tuple(max(2, side - side % 2) for side in level.chunksize)
            halved = da.coarsen(numpy.mean, level.rechunk(even), {0: 2, 1: 2, 2: 2}, trim_excess=True)
            level = halved.round().astype(source.dtype)
    with dask.config.set(scheduler="threads", num_workers=threads):
        da.store(sources, targets, lock=False)
    return targets[0].chunks


def write_engine_shaped(source, root, chunks, levels, threads):
    compressor = zarr.storage.default_compressor
    try:
        import dask
        import dask.array as da
    except ImportError:
        dask = None
    if dask is not None:
        level = da.from_array(source, chunks=chunks)
        with dask.config.set(scheduler="threads", num_workers=threads):
            for index in range(levels):
                level.to_zarr(root, component=str(index), compressor=compressor, overwrite=True)
                if index + 1 < levels:
                    stored = da.from_zarr(root, component=str(index))
                    level = da.coarsen(numpy.mean, stored, {0: 2, 1: 2, 2: 2}, trim_excess=True)
                    level = level.round().astype(source.dtype).rechunk(chunks)
        return "dask"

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
    return "threads"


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
    parser.add_argument("--chunks", choices=("256", "auto", "engine"), default="256")
    args = parser.parse_args()
    if args.threads < 1:
        parser.error("--threads must be at least 1")
    if args.chunks != "engine":
        try:
            import dask.array  # noqa: F401
        except ImportError:
            print("the zarr pipeline needs dask (Debian package python3-dask)", file=sys.stderr)
            return 1

    start = time.perf_counter()
    source = tifffile.imread(args.tiff)
    if source.ndim != 3:
        print(f"{args.tiff}: a 3-D stack is expected, found {source.ndim} dimensions", file=sys.stderr)
        return 1
    brick, height = engine_layout(source.shape)
    root = os.path.join(args.output, "volume.zarr")
    shutil.rmtree(root, ignore_errors=True)
    if args.chunks == "engine":
        chunks = tuple(min(c, s) for c, s in zip(brick, source.shape))
        ran = write_engine_shaped(source, root, chunks, height + 1, args.threads)
        mode = f"{ran}, {'x'.join(map(str, chunks))} chunks, levels read back"
    else:
        chunks = write_pyramid(source, root, 256 if args.chunks == "256" else None, height + 1, args.threads)
        mode = f"dask, {'x'.join(map(str, chunks))} chunks{' (zarr guess)' if args.chunks == 'auto' else ''}"
    seconds = time.perf_counter() - start
    print(f"seconds {seconds:.3f} levels {height + 1} bytes {stored_bytes(root)} mode {mode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
