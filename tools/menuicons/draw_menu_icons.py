#!/usr/bin/python3
"""Draws the white line icons of the tool menus, and the wristwatch's seven-segment digits, as 64x64 RGBA PVR
(version 3) textures.

Usage: draw_menu_icons.py <output folder>
Each icon is a union of strokes and discs given as distance functions, antialiased over one pixel.
"""
import math
import struct
import sys

SIZE = 64


def segment(ax, ay, bx, by, width):
    def distance(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return distance


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2


def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def box(x0, y0, x1, y1):
    def distance(x, y):
        dx = max(x0 - x, 0.0, x - x1)
        dy = max(y0 - y, 0.0, y - y1)
        inside = min(max(x0 - x, x - x1), max(y0 - y, y - y1))
        return math.hypot(dx, dy) if dx or dy else inside
    return distance


def arc_top(cx, cy, radius, width):
    # The upper half of a ring (y grows downwards).
    def distance(x, y):
        if y <= cy:
            return abs(math.hypot(x - cx, y - cy) - radius) - width / 2
        return min(math.hypot(x - cx - radius, y - cy), math.hypot(x - cx + radius, y - cy)) - width / 2
    return distance


def triangle(ax, ay, bx, by, cx, cy):
    # A filled triangle: negative inside, the distance to the nearest edge outside.
    edges = [segment(ax, ay, bx, by, 0), segment(bx, by, cx, cy, 0), segment(cx, cy, ax, ay, 0)]

    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def distance(x, y):
        edge = min(e(x, y) for e in edges)
        sides = (side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y))
        inside = all(s >= 0 for s in sides) or all(s <= 0 for s in sides)
        return -edge if inside else edge
    return distance


def arrow(ax, ay, bx, by, width):
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    head = 7.0
    left = (bx - head * ux + head * 0.7 * uy, by - head * uy - head * 0.7 * ux)
    right = (bx - head * ux - head * 0.7 * uy, by - head * uy + head * 0.7 * ux)
    return [segment(ax, ay, bx, by, width), segment(bx, by, *left, width), segment(bx, by, *right, width)]


ICONS = {
    "tool_none.pvr": [ring(32, 32, 18, 4)],
    "tool_move.pvr": arrow(32, 32, 32, 8, 4) + arrow(32, 32, 32, 56, 4) + arrow(32, 32, 8, 32, 4) + arrow(32, 32, 56, 32, 4),
    "tool_cutplane.pvr": [segment(14, 20, 44, 12, 4), segment(44, 12, 50, 44, 4), segment(50, 44, 20, 52, 4),
                          segment(20, 52, 14, 20, 4), segment(32, 4, 32, 60, 3)],
    "tool_coordinates.pvr": [ring(32, 32, 16, 4), segment(32, 6, 32, 24, 4), segment(32, 40, 32, 58, 4),
                             segment(6, 32, 24, 32, 4), segment(40, 32, 58, 32, 4), disc(32, 32, 3)],
    "visible.pvr": [lambda x, y: abs(math.hypot((x - 32) / 1.0, (y - 32) * 1.9) - 24) - 2.5, disc(32, 32, 7)],
    "lock_visible.pvr": [box(16, 30, 48, 54), arc_top(32, 30, 11, 4)],
    # A volume's outline: the picture of a project whose library entry has no thumbnail.
    "defaultProjectThumbnail.pvr": [segment(32, 8, 54, 20, 3), segment(54, 20, 32, 32, 3), segment(32, 32, 10, 20, 3),
                                    segment(10, 20, 32, 8, 3), segment(10, 20, 10, 44, 3), segment(54, 20, 54, 44, 3),
                                    segment(32, 32, 32, 56, 3), segment(10, 44, 32, 56, 3), segment(54, 44, 32, 56, 3)],
    # The main menu's placeholders: a folder, a synced folder and a presentation.
    "folderClosed.pvr": [box(8, 20, 56, 52), box(8, 14, 28, 22)],
    "folderClosedSynced.pvr": [segment(8, 20, 56, 20, 3), segment(56, 20, 56, 52, 3), segment(56, 52, 8, 52, 3),
                               segment(8, 52, 8, 14, 3), segment(8, 14, 28, 14, 3), segment(28, 14, 28, 20, 3),
                               ring(32, 36, 9, 3)] + arrow(41, 36, 41, 29, 3),
    "zvGuy.pvr": [disc(32, 18, 9), box(20, 30, 44, 56)],
    # The mesh review's rows: a triangulated surface patch.
    "someMeshIcon.pvr": [segment(10, 50, 32, 12, 3), segment(32, 12, 54, 50, 3), segment(54, 50, 10, 50, 3),
                         segment(21, 31, 43, 31, 3), segment(21, 31, 32, 50, 3), segment(43, 31, 32, 50, 3)],
    # The radial menus' empty button: fully transparent.
    "blank.pvr": [],
    # The render modes and options of the volume-action menu.
    "surface_icon.pvr": [ring(32, 32, 20, 4), arc_top(32, 36, 10, 3)],
    "average_icon.pvr": [box(10, 40, 18, 54), box(22, 28, 30, 54), box(34, 34, 42, 54), box(46, 20, 54, 54)],
    "emission_icon.pvr": [disc(32, 32, 8)] + [segment(32 + 14 * math.cos(a), 32 + 14 * math.sin(a),
                                                      32 + 24 * math.cos(a), 32 + 24 * math.sin(a), 3)
                                              for a in [i * math.pi / 4 for i in range(8)]],
    "maxprojection_icon.pvr": [segment(8, 52, 56, 52, 3), segment(8, 52, 8, 10, 3), segment(8, 44, 20, 36, 3),
                               segment(20, 36, 30, 14, 3), segment(30, 14, 40, 40, 3), segment(40, 40, 56, 30, 3),
                               segment(12, 14, 52, 14, 2)],
    "colorrgb_icon.pvr": [ring(24, 24, 12, 3), ring(40, 24, 12, 3), ring(32, 38, 12, 3)],
    "colormap_icon.pvr": [box(8, 20, 56, 44)],
    "grad_icon.pvr": arrow(10, 54, 54, 10, 4) + [segment(10, 54, 54, 54, 2)],
    "diff_icon.pvr": [ring(22, 32, 14, 3), ring(42, 32, 14, 3), segment(26, 32, 38, 32, 4)],
    "zmap_icon.pvr": [segment(10, 12, 54, 12, 4), segment(54, 12, 10, 52, 4), segment(10, 52, 54, 52, 4)],
    # The cut-plane tool: the blade beside the controller (a framed square with a hatch),
    # and its radial commands.
    "CutplaneBlades.pvr": [segment(4, 4, 60, 4, 3), segment(60, 4, 60, 60, 3), segment(60, 60, 4, 60, 3),
                           segment(4, 60, 4, 4, 3), segment(4, 60, 60, 4, 2), segment(4, 32, 32, 4, 2),
                           segment(32, 60, 60, 32, 2)],
    "Cutplane_LockCut.pvr": [box(16, 30, 48, 54), arc_top(32, 30, 11, 4), segment(8, 12, 56, 12, 3)],
    "Cutplane_ResetCut.pvr": [ring(32, 34, 18, 4)] + arrow(22, 10, 32, 16, 4),
    "Cutplane_SlabON.pvr": [segment(12, 14, 52, 14, 4), segment(12, 50, 52, 50, 4), box(20, 24, 44, 40)],
    "Cutplane_SlabOFF.pvr": [segment(12, 32, 52, 32, 4), segment(12, 14, 52, 50, 3)],
    "Cutplane_PatchON.pvr": [box(14, 14, 50, 50)],
    "Cutplane_PatchOFF.pvr": [segment(14, 14, 50, 14, 3), segment(50, 14, 50, 50, 3), segment(50, 50, 14, 50, 3),
                              segment(14, 50, 14, 14, 3), segment(10, 54, 54, 10, 3)],
    # The tracking tools: an eye open and struck through, frame steps, a new point and the eraser.
    "show.pvr": [ring(32, 32, 10, 4), segment(6, 32, 20, 20, 4), segment(20, 20, 44, 20, 4),
                 segment(44, 20, 58, 32, 4), segment(58, 32, 44, 44, 4), segment(44, 44, 20, 44, 4),
                 segment(20, 44, 6, 32, 4), disc(32, 32, 4)],
    "hide.pvr": [ring(32, 32, 10, 4), segment(6, 32, 20, 20, 4), segment(20, 20, 44, 20, 4),
                 segment(44, 20, 58, 32, 4), segment(58, 32, 44, 44, 4), segment(44, 44, 20, 44, 4),
                 segment(20, 44, 6, 32, 4), segment(10, 54, 54, 10, 4)],
    "next_icon.pvr": [segment(20, 12, 44, 32, 5), segment(44, 32, 20, 52, 5)],
    "previous_icon.pvr": [segment(44, 12, 20, 32, 5), segment(20, 32, 44, 52, 5)],
    "new.pvr": [disc(32, 32, 8), segment(32, 8, 32, 20, 4), segment(32, 44, 32, 56, 4),
                segment(8, 32, 20, 32, 4), segment(44, 32, 56, 32, 4)],
    "erase.pvr": [segment(14, 42, 36, 20, 14), segment(30, 54, 54, 54, 3)],
    "tool_onion.pvr": [ring(20, 44, 5, 3), ring(32, 30, 6, 3), disc(46, 16, 7), segment(24, 40, 28, 34, 3),
                       segment(37, 25, 41, 21, 3)],
    "tool_pointtracer.pvr": [disc(14, 48, 5), disc(32, 26, 5), disc(50, 40, 5), segment(18, 44, 28, 30, 2),
                             segment(36, 29, 46, 37, 2)],
    # The label tool: a tag (its radial commands share the tracking tools' show, hide and step icons).
    "tool_label.pvr": [segment(10, 20, 38, 20, 4), segment(38, 20, 54, 32, 4), segment(54, 32, 38, 44, 4),
                       segment(38, 44, 10, 44, 4), segment(10, 44, 10, 20, 4), disc(38, 32, 3)],
    # The decorator tool: an arrow beside a box, and its two shape families.
    "tool_decorator.pvr": arrow(10, 54, 34, 30, 4) + [segment(36, 8, 56, 8, 3), segment(56, 8, 56, 28, 3),
                                                      segment(56, 28, 36, 28, 3), segment(36, 28, 36, 8, 3)],
    "Decorator_Arrow.pvr": arrow(12, 52, 52, 12, 5),
    "Decorator_Box.pvr": [segment(14, 14, 50, 14, 4), segment(50, 14, 50, 50, 4), segment(50, 50, 14, 50, 4),
                          segment(14, 50, 14, 14, 4)],
    # The counting tool: its tool-list icon (three counted dots), its radial commands and
    # the two choices between automated results (a cyan and a magenta check mark).
    "tool_counting.pvr": [disc(18, 22, 6), disc(44, 18, 6), disc(30, 46, 6)],
    "Counting_SHOWOutsideROI.pvr": [segment(18, 18, 46, 18, 3), segment(46, 18, 46, 46, 3), segment(46, 46, 18, 46, 3),
                                    segment(18, 46, 18, 18, 3), disc(32, 32, 4), disc(8, 8, 4), disc(56, 56, 4)],
    "Counting_HIDEOutsideROI.pvr": [segment(18, 18, 46, 18, 3), segment(46, 18, 46, 46, 3),
                                    segment(46, 46, 18, 46, 3), segment(18, 46, 18, 18, 3), disc(32, 32, 4)],
    "checkMarkCyan.pvr": [segment(12, 34, 26, 48, 6), segment(26, 48, 52, 16, 6)],
    "checkMarkMagenta.pvr": [segment(12, 34, 26, 48, 6), segment(26, 48, 52, 16, 6)],
    # The ROI tool's radial and hint icons.
    "lock.pvr": [box(16, 30, 48, 54), arc_top(32, 30, 11, 4)],
    "unlock.pvr": [box(16, 30, 48, 54), arc_top(22, 22, 11, 4)],
    "paint.pvr": [segment(14, 50, 40, 24, 6), disc(46, 18, 8)],
    "merge.pvr": [ring(24, 32, 13, 4), ring(40, 32, 13, 4)],
    "trash.pvr": [segment(12, 16, 52, 16, 4), segment(26, 10, 38, 10, 4), segment(18, 22, 22, 54, 4),
                  segment(22, 54, 42, 54, 4), segment(42, 54, 46, 22, 4)],
    "color_picker.pvr": [segment(12, 52, 36, 28, 4), disc(44, 20, 9)],
    "x.pvr": [segment(14, 14, 50, 50, 5), segment(50, 14, 14, 50, 5)],
    "newROI.pvr": [segment(10, 10, 40, 10, 3), segment(40, 10, 40, 40, 3), segment(40, 40, 10, 40, 3),
                   segment(10, 40, 10, 10, 3), segment(50, 38, 50, 58, 4), segment(40, 48, 60, 48, 4)],
    "resize.pvr": arrow(32, 32, 10, 10, 4) + arrow(32, 32, 54, 54, 4),
    "drag.pvr": arrow(32, 32, 10, 32, 4) + arrow(32, 32, 54, 32, 4),
    # The ROI tool in the tool list: a region's corners around a painted spot.
    "tool_roi.pvr": [segment(10, 10, 22, 10, 4), segment(10, 10, 10, 22, 4), segment(54, 10, 42, 10, 4),
                     segment(54, 10, 54, 22, 4), segment(10, 54, 22, 54, 4), segment(10, 54, 10, 42, 4),
                     segment(54, 54, 42, 54, 4), segment(54, 54, 54, 42, 4), disc(32, 32, 9)],
    # The measuring tool: its tool icon (a ruler) and its radial commands.
    "tool_measuring.pvr": [segment(8, 44, 44, 8, 10), segment(20, 44, 16, 40, 2), segment(28, 36, 22, 30, 2),
                           segment(36, 28, 32, 24, 2)],
    "Measure_Ruler.pvr": [segment(8, 44, 44, 8, 10), segment(20, 44, 16, 40, 2), segment(28, 36, 22, 30, 2),
                          segment(36, 28, 32, 24, 2)],
    "Measure_Angle.pvr": [segment(10, 52, 54, 52, 4), segment(10, 52, 42, 14, 4), arc_top(10, 52, 20, 3)],
    "checkMark.pvr": [segment(12, 34, 26, 48, 5), segment(26, 48, 52, 16, 5)],
    # The mesh selector: its tool icon (a pointer at a surface patch), its radial commands and the dark plate
    # behind the label of the selected surface.
    "tool_meshselector.pvr": [segment(22, 46, 42, 14, 3), segment(42, 14, 56, 46, 3), segment(56, 46, 22, 46, 3)]
                             + arrow(6, 58, 28, 36, 4),
    "mask.pvr": [segment(10, 10, 54, 10, 3), segment(54, 10, 54, 54, 3), segment(54, 54, 10, 54, 3),
                 segment(10, 54, 10, 10, 3), disc(32, 32, 12)],
    "Transformation_ResetMesh.pvr": [ring(32, 34, 18, 4)] + arrow(22, 10, 32, 16, 4)
                                    + [segment(24, 42, 32, 26, 3), segment(32, 26, 40, 42, 3), segment(40, 42, 24, 42, 3)],
    # The transformation tool's radial commands: the pointer ray, surfaces-only moving
    # switched on and off (a surface patch with a move cross, struck out for off) and
    # the turning of the data.
    "Transformation_LaserPointer.pvr": [segment(8, 56, 22, 42, 10), segment(28, 36, 52, 12, 2), disc(54, 10, 4)],
    "Transformation_SurfaceOnly_ON.pvr": [segment(10, 50, 30, 16, 3), segment(30, 16, 50, 50, 3),
                                          segment(50, 50, 10, 50, 3)] + arrow(46, 24, 46, 6, 3) + arrow(46, 24, 60, 24, 3),
    "Transformation_SurfaceOnly_OFF.pvr": [segment(10, 50, 30, 16, 3), segment(30, 16, 50, 50, 3),
                                           segment(50, 50, 10, 50, 3), segment(8, 8, 56, 56, 4)],
    "RotateData.pvr": [arc_top(32, 36, 20, 4), segment(12, 36, 6, 28, 4), segment(12, 36, 18, 28, 4),
                       box(24, 30, 40, 46)],
    "Decorator_ArrowX.pvr": [segment(16, 16, 48, 48, 5), segment(48, 16, 16, 48, 5)],
    "citationBackground.pvr": [box(2, 2, 62, 62)],
    # The drawing tool: a brush stroke, and its radial commands (undo and redo or the
    # colour steps, clear, and the plane and cube brushes).
    "tool_drawing.pvr": [segment(12, 52, 22, 42, 6), segment(22, 42, 50, 14, 4), segment(8, 58, 14, 50, 3)],
    "stopIcon.pvr": [box(16, 16, 48, 48)],
    # The voice recorder's record button, and the open folder of the narration lists.
    "captureIcon.pvr": [disc(32, 32, 18)],
    # The voice recorder in the tool list: a microphone on its stand.
    "tool_voicerecorder.pvr": [segment(32, 14, 32, 30, 14), segment(16, 28, 16, 38, 3), segment(16, 38, 24, 46, 3),
                               segment(24, 46, 40, 46, 3), segment(40, 46, 48, 38, 3), segment(48, 38, 48, 28, 3),
                               segment(32, 46, 32, 56, 3), segment(22, 56, 42, 56, 3)],
    "folderOpen.pvr": [segment(8, 20, 8, 52, 3), segment(8, 52, 48, 52, 3), segment(48, 52, 58, 30, 3),
                       segment(58, 30, 18, 30, 3), segment(18, 30, 8, 52, 3), box(8, 14, 28, 22)],
    "singleVolume.pvr": [segment(14, 22, 42, 22, 3), segment(42, 22, 42, 50, 3), segment(42, 50, 14, 50, 3),
                         segment(14, 50, 14, 22, 3), segment(14, 22, 24, 12, 3), segment(42, 22, 52, 12, 3),
                         segment(42, 50, 52, 40, 3), segment(24, 12, 52, 12, 3), segment(52, 12, 52, 40, 3)],
    # The key-frame tool: a timeline with key-frame marks and the cursor, and its radial
    # command that records a key frame from the previous one's camera (a camera).
    "tool_keyframe.pvr": [segment(6, 40, 58, 40, 3), box(12, 32, 18, 48), box(30, 32, 36, 48), box(46, 32, 52, 48),
                          segment(24, 12, 24, 56, 3), disc(24, 12, 4)],
    "captureButton.pvr": [segment(10, 22, 54, 22, 4), segment(54, 22, 54, 52, 4), segment(54, 52, 10, 52, 4),
                          segment(10, 52, 10, 22, 4), segment(22, 22, 26, 14, 4), segment(26, 14, 38, 14, 4),
                          segment(38, 14, 42, 22, 4), ring(32, 37, 8, 4)],
    # The camera tool: a camera body with its lens and viewfinder hump.
    "tool_camera.pvr": [segment(8, 20, 56, 20, 4), segment(56, 20, 56, 52, 4), segment(56, 52, 8, 52, 4),
                        segment(8, 52, 8, 20, 4), segment(22, 20, 26, 12, 4), segment(26, 12, 38, 12, 4),
                        segment(38, 12, 42, 20, 4), ring(32, 36, 9, 4), disc(48, 27, 2)],
    "tool_raycaster.pvr": [segment(12, 20, 52, 20, 3), segment(52, 20, 52, 52, 3), segment(52, 52, 12, 52, 3),
                           segment(12, 52, 12, 20, 3)] + arrow(22, 6, 22, 46, 3) + arrow(32, 6, 32, 46, 3)
                          + arrow(42, 6, 42, 46, 3),
    "Drone_SelfieStickUP.pvr": [segment(32, 58, 32, 30, 4), disc(32, 58, 4)] + arrow(32, 26, 32, 6, 4),
    "Drone_SelfieStickDOWN.pvr": [segment(32, 58, 32, 42, 4), disc(32, 58, 4)] + arrow(32, 6, 32, 36, 4),
    # The studio camera tool: a camera on a stick, the camera switched on (lens lit) or off (struck
    # through), and its focus on the presenter (a head and shoulders) or on the data (a cube).
    "tool_dronedirector.pvr": [box(14, 10, 50, 34), ring(32, 22, 7, 3), segment(32, 34, 32, 60, 4)],
    "Drone_CameraON.pvr": [segment(8, 20, 44, 20, 4), segment(44, 20, 44, 48, 4), segment(44, 48, 8, 48, 4),
                           segment(8, 48, 8, 20, 4), segment(44, 30, 58, 22, 4), segment(58, 22, 58, 46, 4),
                           segment(58, 46, 44, 38, 4), disc(26, 34, 7)],
    "Drone_CameraOFF.pvr": [segment(8, 20, 44, 20, 4), segment(44, 20, 44, 48, 4), segment(44, 48, 8, 48, 4),
                            segment(8, 48, 8, 20, 4), segment(44, 30, 58, 22, 4), segment(58, 22, 58, 46, 4),
                            segment(58, 46, 44, 38, 4), segment(6, 58, 58, 6, 4)],
    "Drone_FocusUSER.pvr": [ring(32, 22, 10, 4), arc_top(32, 56, 20, 4)],
    "Drone_FocusDATA.pvr": [segment(32, 8, 54, 20, 3), segment(54, 20, 32, 32, 3), segment(32, 32, 10, 20, 3),
                            segment(10, 20, 32, 8, 3), segment(10, 20, 10, 44, 3), segment(54, 20, 54, 44, 3),
                            segment(32, 32, 32, 56, 3), segment(10, 44, 32, 56, 3), segment(54, 44, 32, 56, 3)],
    "roiButton.pvr": [segment(10, 10, 54, 10, 3), segment(54, 10, 54, 54, 3), segment(54, 54, 10, 54, 3),
                      segment(10, 54, 10, 10, 3), segment(20, 34, 28, 42, 5), segment(28, 42, 44, 22, 5)],
    "tool_mvd.pvr": [segment(10, 54, 54, 54, 3), segment(10, 54, 10, 10, 3), disc(22, 40, 4), disc(32, 26, 4),
                     disc(44, 34, 4), disc(40, 16, 4)],
    "tool_dvidslice.pvr": [segment(12, 22, 40, 12, 3), segment(40, 12, 52, 40, 3), segment(52, 40, 24, 50, 3),
                           segment(24, 50, 12, 22, 3), segment(32, 58, 32, 34, 3)],
    # The skeleton tools: tracing (nodes joined into a branching tree), proofreading
    # (a tree with a check mark) and the tracing tool's undo step (a turning arrow).
    "tool_skeleton.pvr": [segment(32, 56, 32, 34, 3), segment(32, 34, 16, 16, 3), segment(32, 34, 48, 20, 3),
                          disc(32, 56, 5), disc(32, 34, 5), disc(16, 16, 5), disc(48, 20, 5)],
    "tool_proofread.pvr": [segment(20, 58, 20, 38, 3), segment(20, 38, 8, 20, 3), segment(20, 38, 32, 24, 3),
                           disc(20, 38, 4), disc(8, 20, 4), disc(32, 24, 4),
                           segment(34, 44, 42, 52, 4), segment(42, 52, 58, 32, 4)],
    "spin.pvr": [arc_top(32, 34, 18, 4), segment(14, 34, 14, 48, 4)] + arrow(50, 40, 50, 36, 4)[1:],
    # The mesh corrector: its tool icon (a surface patch cut by a plane) and its radial
    # modes (cut in two, join two, erase vertices with a brush).
    "tool_meshcorrector.pvr": [segment(10, 50, 32, 12, 3), segment(32, 12, 54, 50, 3), segment(54, 50, 10, 50, 3),
                               segment(4, 36, 60, 28, 4)],
    "splitMesh.pvr": [segment(6, 50, 22, 14, 3), segment(22, 14, 26, 50, 3), segment(26, 50, 6, 50, 3),
                      segment(38, 50, 42, 14, 3), segment(42, 14, 58, 50, 3), segment(58, 50, 38, 50, 3),
                      segment(32, 6, 32, 14, 2), segment(32, 22, 32, 30, 2), segment(32, 38, 32, 46, 2),
                      segment(32, 54, 32, 60, 2)],
    "mergeMesh.pvr": [segment(8, 46, 24, 18, 3), segment(24, 18, 30, 46, 3), segment(30, 46, 8, 46, 3),
                      segment(34, 46, 40, 18, 3), segment(40, 18, 56, 46, 3), segment(56, 46, 34, 46, 3)]
                     + arrow(6, 58, 26, 58, 3) + arrow(58, 58, 38, 58, 3),
    "eraseVertices.pvr": [disc(14, 14, 3), disc(32, 10, 3), disc(50, 16, 3), disc(10, 34, 3), disc(54, 36, 3),
                          disc(18, 54, 3), disc(46, 54, 3), ring(32, 34, 12, 3), segment(26, 28, 38, 40, 3),
                          segment(38, 28, 26, 40, 3)],
    # The mesh review tool: its tool icon (a surface patch with a marker and a check
    # mark) and its radial Skip (an arrow running to a bar).
    "tool_meshreview.pvr": [segment(8, 52, 28, 14, 3), segment(28, 14, 48, 52, 3), segment(48, 52, 8, 52, 3),
                            disc(28, 40, 4), segment(40, 22, 48, 30, 4), segment(48, 30, 60, 12, 4)],
    "skip.pvr": arrow(8, 32, 44, 32, 5) + [segment(52, 14, 52, 50, 5)],
    # The multiplayer tool: the microphone on and off, confetti and the tool's own icon.
    "micOn.pvr": [box(26, 10, 38, 36), disc(32, 10, 6), disc(32, 36, 6), segment(18, 34, 22, 44, 3),
                  segment(46, 34, 42, 44, 3), segment(22, 44, 42, 44, 3), segment(32, 44, 32, 54, 3),
                  segment(22, 54, 42, 54, 3)],
    "micOff.pvr": [box(26, 10, 38, 36), disc(32, 10, 6), disc(32, 36, 6), segment(18, 34, 22, 44, 3),
                   segment(46, 34, 42, 44, 3), segment(22, 44, 42, 44, 3), segment(32, 44, 32, 54, 3),
                   segment(22, 54, 42, 54, 3), segment(10, 8, 54, 56, 4)],
    "confetti.pvr": [segment(8, 56, 22, 22, 4), segment(22, 22, 42, 42, 4), segment(42, 42, 8, 56, 4),
                     disc(34, 10, 3), disc(48, 16, 3), disc(54, 30, 3), box(40, 4, 44, 8), box(56, 8, 60, 12),
                     box(50, 44, 54, 48)],
    "tool_multiplayer.pvr": [disc(20, 18, 7), box(10, 30, 30, 50), disc(44, 18, 7), box(34, 30, 54, 50)],
    # The narrator's radial play and pause.
    "playIcon.pvr": [triangle(20, 14, 20, 50, 50, 32)],
    "pauseIcon.pvr": [box(18, 14, 28, 50), box(36, 14, 46, 50)],
    # The narrator in the tool list: a microphone beside a play mark.
    "tool_narrator.pvr": [segment(22, 12, 22, 28, 12), segment(10, 26, 10, 34, 3), segment(10, 34, 16, 40, 3),
                          segment(16, 40, 28, 40, 3), segment(28, 40, 34, 34, 3), segment(34, 34, 34, 26, 3),
                          segment(22, 40, 22, 52, 3), segment(14, 52, 30, 52, 3), triangle(40, 22, 40, 50, 60, 36)],
}

# Icons drawn in a colour of their own instead of white.
COLORS = {
    "checkMarkCyan.pvr": (0, 255, 255),
    "checkMarkMagenta.pvr": (255, 0, 255),
    "citationBackground.pvr": (20, 20, 24),
}


def pixels(shapes, color=(255, 255, 255)):
    data = bytearray()
    for row in range(SIZE):
        for column in range(SIZE):
            x, y = column + 0.5, row + 0.5
            distance = min((shape(x, y) for shape in shapes), default=math.inf)
            alpha = max(0.0, min(1.0, 0.5 - distance))
            data += bytes((*color, int(round(alpha * 255))))
    return bytes(data)


# The wristwatch's seven-segment digits: lit segments on the dark face, opaque, since the
# watch draws them without blending. Segments a to g: top, upper right, lower right,
# bottom, lower left, upper left, middle.
SEVEN_SEGMENTS = {
    "a": (22, 10, 42, 10), "b": (44, 12, 44, 30), "c": (44, 34, 44, 52), "d": (22, 54, 42, 54),
    "e": (20, 34, 20, 52), "f": (20, 12, 20, 30), "g": (22, 32, 42, 32),
}
DIGIT_SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]
DIGIT_FACE = (12, 14, 12)
DIGIT_LIT = (110, 255, 130)


def digit_pixels(digit):
    shapes = [segment(*SEVEN_SEGMENTS[name], 5) for name in DIGIT_SEGMENTS[digit]]
    data = bytearray()
    for row in range(SIZE):
        for column in range(SIZE):
            x, y = column + 0.5, row + 0.5
            distance = min(shape(x, y) for shape in shapes)
            lit = max(0.0, min(1.0, 0.5 - distance))
            data += bytes(int(round(face + (on - face) * lit)) for face, on in zip(DIGIT_FACE, DIGIT_LIT)) + b"\xff"
    return bytes(data)


def header():
    # Version 3, no flags, RGBA 8888, linear colour space, unsigned bytes, one surface, face and level.
    pixel_format = struct.unpack("<Q", b"rgba\x08\x08\x08\x08")[0]
    return struct.pack("<IIQIIIIIIIII", 0x03525650, 0, pixel_format, 0, 0, SIZE, SIZE, 1, 1, 1, 1, 0)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for name, shapes in ICONS.items():
        with open(f"{sys.argv[1]}/{name}", "wb") as output:
            output.write(header() + pixels(shapes, COLORS.get(name, (255, 255, 255))))
    for digit in range(10):
        with open(f"{sys.argv[1]}/7_segment_{digit}.pvr", "wb") as output:
            output.write(header() + digit_pixels(digit))
    return 0


if __name__ == "__main__":
    sys.exit(main())
