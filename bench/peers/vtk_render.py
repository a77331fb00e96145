#!/usr/bin/python3
"""Ray casting of the render benchmark's volume with VTK, for comparison.

Reads the 16-bit multi-page TIFF that bench/render converts, places it as the
benchmark does (two metres across its longest side, centred on the origin) and
renders the benchmark's view path (30 frames circling the volume at 1280 x 720,
eye at (3 sin a, -3 cos a, 0.8), looking at the origin, 50 degrees vertical field
of view) with vtkFixedPointVolumeRayCastMapper (CPU) and vtkGPUVolumeRayCastMapper
(OpenGL, here on the same software renderer as the engine), in the emission and the
maximum-intensity mode. Both sample every ray at one voxel spacing at full image
resolution, as the engine does; automatic down-sampling is off.

Prints one line per mapper and mode:
    peer <mapper> <mode> median <ms> slowest <ms>

    vtk_render.py --tiff volume.tif [--frames 30] [--mappers fixed gpu]
                  [--modes emission mip] [--png-prefix path]

Run under a display (xvfb-run) for the GPU mapper's OpenGL context.
"""
import argparse
import math
import statistics
import sys
import time

WIDTH = 1280
HEIGHT = 720


def load_volume(path):
    import numpy
    import tifffile
    from vtkmodules.util import numpy_support
    from vtkmodules.vtkCommonDataModel import vtkImageData

    voxels = tifffile.imread(path)
    if voxels.ndim == 2:
        voxels = voxels[numpy.newaxis]
    if voxels.ndim != 3 or voxels.dtype != numpy.uint16:
        raise ValueError("%s: expected a 16-bit z-stack, found %s of %s" % (path, voxels.shape, voxels.dtype))
    depth, rows, columns = voxels.shape
    spacing = 2.0 / max(columns, rows, depth)
    image = vtkImageData()
    image.SetDimensions(columns, rows, depth)
    image.SetSpacing(spacing, spacing, spacing)
    image.SetOrigin(-0.5 * spacing * (columns - 1), -0.5 * spacing * (rows - 1), -0.5 * spacing * (depth - 1))
    array = numpy_support.numpy_to_vtk(numpy.ascontiguousarray(voxels).ravel(), deep=True)
    array.SetName("values")
    image.GetPointData().SetScalars(array)
    return image, spacing


def volume_property(mode, spacing):
    from vtkmodules.vtkCommonDataModel import vtkPiecewiseFunction
    from vtkmodules.vtkRenderingCore import vtkColorTransferFunction, vtkVolumeProperty

    # The engine's default window: the full 16-bit range (0 to 0.98 of it), white.
    top = 0.9816844 * 65535.0
    colour = vtkColorTransferFunction()
    colour.AddRGBPoint(0.0, 0.0, 0.0, 0.0)
    colour.AddRGBPoint(top, 1.0, 1.0, 1.0)
    opacity = vtkPiecewiseFunction()
    if mode == "mip":
        opacity.AddPoint(0.0, 0.0)
        opacity.AddPoint(top, 1.0)
    else:
        # Emission and absorption of the engine at opacity 1: an optical depth of
        # w^2 per voxel for window value w, as opacity per voxel.
        for i in range(9):
            w = i / 8.0
            opacity.AddPoint(w * top, 1.0 - math.exp(-w * w))
    prop = vtkVolumeProperty()
    prop.SetColor(colour)
    prop.SetScalarOpacity(opacity)
    prop.SetScalarOpacityUnitDistance(spacing)
    prop.SetInterpolationTypeToLinear()
    prop.ShadeOff()
    return prop


def make_mapper(kind, mode, image, spacing):
    if kind == "fixed":
        from vtkmodules.vtkRenderingVolume import vtkFixedPointVolumeRayCastMapper
        mapper = vtkFixedPointVolumeRayCastMapper()
        mapper.SetInteractiveSampleDistance(spacing)
    else:
        from vtkmodules.vtkRenderingVolume import vtkGPUVolumeRayCastMapper
        mapper = vtkGPUVolumeRayCastMapper()
        mapper.SetMaxMemoryInBytes(4 * 1024 * 1024 * 1024)
        mapper.SetMaxMemoryFraction(1.0)
    mapper.SetInputData(image)
    mapper.SetAutoAdjustSampleDistances(False)
    mapper.SetSampleDistance(spacing)
    mapper.SetImageSampleDistance(1.0)
    if mode == "mip":
        mapper.SetBlendModeToMaximumIntensity()
    else:
        mapper.SetBlendModeToComposite()
    return mapper


def write_png(window, path):
    from vtkmodules.vtkIOImage import vtkPNGWriter
    from vtkmodules.vtkRenderingCore import vtkWindowToImageFilter

    grab = vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.ReadFrontBufferOff()
    grab.Update()
    writer = vtkPNGWriter()
    writer.SetFileName(path)
    writer.SetInputConnection(grab.GetOutputPort())
    writer.Write()


def run(kind, mode, image, spacing, frames, png):
    # The OpenGL modules register the render window, the GPU mapper and the CPU
    # mapper's image display.
    import vtkmodules.vtkRenderingOpenGL2  # noqa: F401
    import vtkmodules.vtkRenderingVolumeOpenGL2  # noqa: F401
    from vtkmodules.vtkRenderingCore import vtkRenderer, vtkRenderWindow, vtkVolume

    volume = vtkVolume()
    volume.SetMapper(make_mapper(kind, mode, image, spacing))
    volume.SetProperty(volume_property(mode, spacing))
    renderer = vtkRenderer()
    renderer.SetBackground(0.0, 0.0, 0.0)
    renderer.AddVolume(volume)
    window = vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetMultiSamples(0)
    window.SetSize(WIDTH, HEIGHT)
    window.AddRenderer(renderer)
    camera = renderer.GetActiveCamera()
    camera.SetViewAngle(50.0)
    camera.SetViewUp(0.0, 0.0, 1.0)
    camera.SetFocalPoint(0.0, 0.0, 0.0)

    def place(angle):
        camera.SetPosition(3.0 * math.sin(angle), -3.0 * math.cos(angle), 0.8)
        camera.SetViewUp(0.0, 0.0, 1.0)
        camera.SetClippingRange(0.05, 50.0)

    # The first frames upload the volume and compile the shaders.
    place(0.0)
    for _ in range(3):
        window.Render()
    times = []
    for i in range(frames):
        place(2.0 * math.pi * i / frames)
        start = time.perf_counter()
        window.Render()
        times.append((time.perf_counter() - start) * 1000.0)
    if png:
        write_png(window, png)
    window.Finalize()
    return statistics.median(times), max(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tiff", required=True)
    parser.add_argument("--frames", type=int, default=30)
    parser.add_argument("--mappers", nargs="+", choices=["fixed", "gpu"], default=["fixed", "gpu"])
    parser.add_argument("--modes", nargs="+", choices=["emission", "mip"], default=["emission", "mip"])
    parser.add_argument("--png-prefix", default="")
    args = parser.parse_args()
    if args.frames < 1:
        parser.error("--frames must be at least 1")
    try:
        image, spacing = load_volume(args.tiff)
    except (OSError, ValueError) as e:
        print("cannot read the volume: %s" % e, file=sys.stderr)
        return 1
    for kind in args.mappers:
        for mode in args.modes:
            png = "%s-%s-%s.png" % (args.png_prefix, kind, mode) if args.png_prefix else ""
            median, slowest = run(kind, mode, image, spacing, args.frames, png)
            print("peer %s %s median %.1f slowest %.1f" % (kind, mode, median, slowest), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
