"""Every export of both host interfaces takes and gives only values a host can make
or was given, read from the generated wrappers themselves.

A type the generator knows only by name reaches a host as an opaque pointer
(`SWIGTYPE_p_...`): the host cannot make one, and one returned by value is a copy
that nothing frees. For each export that takes or gives such a type this lists why
a host needs no value of it: a handle the engine hands out and takes back, or a
seam for which the host passes null. An export that returns such a type by value,
or that takes a reference to a C string as input (its output is lost, and Python's
wrapper frees a pointer into the text), has no excuse.

Usage: test_host_types.py GENERATED_FOLDER (the build's "generated" folder, holding
csharp/*.cs, libZovistaCSHARP_wrap.cxx and pyzovistaPYTHON_wrap.cxx).
"""

import glob
import os
import re
import sys
import unittest

GENERATED = sys.argv.pop(1) if len(sys.argv) > 1 else os.environ.get("ZV_GENERATED_DIR", "")

CORE_HANDLE = ("a manager Core hands out, a handle without operations of its own; the host passes it back "
               "where an operation takes one")
APPLICATION_HANDLE = "an object of the application that it hands out as a handle without operations of its own"

# Engine objects handed out by pointer: the host holds them and passes them back.
HANDLES = {
    "CloudXRConcierge": CORE_HANDLE, "ConfettiManager": CORE_HANDLE, "ConfirmationPrompt": CORE_HANDLE,
    "FlipMenu": CORE_HANDLE, "FlipMenuSphere": CORE_HANDLE, "GeometryRenderer": CORE_HANDLE, "HUD": CORE_HANDLE,
    "ImageArc": CORE_HANDLE, "ImageRender": CORE_HANDLE, "InputManager": CORE_HANDLE,
    "LabelTextureFactory": CORE_HANDLE, "MenuStateMachine": CORE_HANDLE, "MonitorLaser": CORE_HANDLE,
    "Podium": CORE_HANDLE, "RoomManager": CORE_HANDLE, "ISlidesHost": CORE_HANDLE, "Tablet": CORE_HANDLE,
    "Teleprompter": CORE_HANDLE, "Tutorial": CORE_HANDLE, "UserGeometrySync": CORE_HANDLE,
    "TQ__Camera": CORE_HANDLE, "TQ__EventManager": CORE_HANDLE, "TQ__IMaterialFactory": CORE_HANDLE,
    "TQ__VRWorldTransform": CORE_HANDLE, "VoiceCmd__VoiceCommandManager": CORE_HANDLE, "Wristwatch": CORE_HANDLE,
    "RayCaster": "a project's ray caster, reached only as a handle",
    "TransferFunction": "a render's transfer function, reached only as a handle",
    "FBO": "the off-screen picture of a slice render, a handle the host passes to its own drawing",
    "MeshBuffers": "the virtual display's panel mesh, a handle without operations of its own",
    "SceneNode": "the studio camera's scene node, a handle the application takes back for its intro",
    "TQ__CameraFreeFlightController": APPLICATION_HANDLE, "DesktopSceneController": APPLICATION_HANDLE,
    "Toolchain": APPLICATION_HANDLE,
    "std__shared_ptrT_CloudSdk__TransferHandle_t": ("a cloud transfer's handle, which the storage handler sets; "
                                                    "the host reads it and passes back one it read"),
    "std__functionT_std__shared_ptrT_CloudSdk__TransferHandle_t_fF_t": (
        "a cloud transfer's start function, which the storage handler sets; the host reads it as a handle and "
        "passes back one it read"),
    "void": "a native window handle, an address the host takes as it is (int() of it from Python)",
}

NO_HOST_IMPLEMENTATION = "an engine seam without a host implementation: the host passes null (none)"
# Parameters for which a host has nothing to pass but null.
NULL_ONLY = {
    "IVolumePlacement": "the project's placement, which a host's own octree driver goes without: null",
    "IOctreeHost": "the application around an octree driver, which a host's own driver goes without: null",
    "IOnionTrackingHost": NO_HOST_IMPLEMENTATION,
    "ITextLineSink": "the room's text lines, which a host's own store goes without: null",
    "ILabelTextureFactory": NO_HOST_IMPLEMENTATION,
    "IRoiProject": NO_HOST_IMPLEMENTATION,
    "RenderSliderSharing": "what a channel switch tells the rest of the application: null, nothing to tell",
    "std__shared_ptrT_ISelectorToolchain_t": "the selector's toolchain, which stays inside: null",
    "std__shared_ptrT_TQ__ZipReader_t": ("an archive reader, which stays inside (a host adds resource folders): "
                                         "null, which is refused"),
}

WINDOW_EVENT = ("an input event of the engine's own window, which its frame loop hands to the application; a host "
                "drives the application through its other operations")
GENERATOR_MACHINERY = "the generator's own container machinery: a host makes and reads containers without it"
PLANE_SAMPLES = ("the samples of a decoded DICOM plane as an address (int() of it), sized by the plane's own "
                 "fields, as the exported plain record holds them")

# Single exports, with the reason (language, name as its module spells it).
EXPORTS = {
    ("csharp", "GetRasterAsNumpyArray"): "a Python object: the managed host has no interpreter",
    ("csharp", "GetRasterFromNumpyArray"): "a Python object: the managed host has no interpreter",
    ("csharp", "zvApplication.OnCharEvent"): WINDOW_EVENT,
    ("csharp", "zvApplication.OnJoystickMove"): WINDOW_EVENT,
    ("csharp", "zvApplication.OnKeyPressed"): WINDOW_EVENT,
    ("csharp", "zvApplication.OnMouseMove"): WINDOW_EVENT,
    ("csharp", "zvApplication.OnMousePressed"): WINDOW_EVENT,
    ("csharp", "zvApplication.OnScrollEvent"): WINDOW_EVENT,
    ("python", "DICOMReader_Description_m_pData_get"): PLANE_SAMPLES,
    ("python", "DICOMReader_Description_m_pData_set"): PLANE_SAMPLES,
    ("python", "LiveProjectBuilder_DataFrame__data_get"): ("the address behind a frame's data property, which gives "
                                                          "back the bytes-like object the script set"),
    ("python", "zvApplication_OnCharEvent"): WINDOW_EVENT,
    ("python", "zvApplication_OnJoystickMove"): WINDOW_EVENT,
    ("python", "zvApplication_OnKeyPressed"): WINDOW_EVENT,
    ("python", "zvApplication_OnMouseMove"): WINDOW_EVENT,
    ("python", "zvApplication_OnMousePressed"): WINDOW_EVENT,
    ("python", "zvApplication_OnScrollEvent"): WINDOW_EVENT,
}

# Python names of the generator's machinery, with the types they use.
MACHINERY = re.compile(r"(_get_allocator$|^SwigPyIterator_|^new_\w+$)")
MACHINERY_TYPES = re.compile(r"^(std__allocatorT_|std__lessT_|comparator$|std__invalid_argument$)")


def opaque(swig_type):
    return swig_type[len("SWIGTYPE_p_"):]


def scan_csharp(folder):
    """(export, direction, type, by value) for every proxy member that uses an opaque type."""
    found = []
    for path in sorted(glob.glob(os.path.join(folder, "*.cs"))):
        cls = os.path.basename(path)[:-3]
        if cls.startswith("SWIGTYPE_"):
            continue
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines()
        for i, line in enumerate(lines):
            m = re.match(r"\s*public (?:static |virtual |override |new )*([\w.<>\[\]]+) (\w+)\s*(\(([^)]*)\))?\s*\{?$",
                         line)
            if not m:
                continue
            returned, name, _, parameters = m.groups()
            if name in ("getCPtr", "swigRelease", "Dispose"):
                continue
            export = name if cls.endswith("libZovista") or cls == "libZovista" else cls + "." + name
            body = "\n".join(lines[i:i + 12])
            if returned.startswith("SWIGTYPE_p_"):
                by_value = re.search(r"new %s\([^;]*, true\)" % re.escape(returned), body) is not None
                found.append((export, "gives", opaque(returned), by_value))
            for swig_type in re.findall(r"\b(SWIGTYPE_p_\w+)", parameters or ""):
                found.append((export, "takes", opaque(swig_type), False))
    return found


def scan_python(wrapper):
    """(export, direction, type, by value) for every wrapper that converts an opaque type, and the
    wrappers that take a C string reference as input."""
    with open(wrapper, encoding="utf-8") as file:
        text = file.read()
    classes = set(re.findall(r"SWIG_TypeNewClientData\((SWIGTYPE_p_\w+),", text))
    found, string_references = [], []
    for name, body in re.findall(r"\nSWIGINTERN PyObject \*_wrap_(\w+)\([^)]*\) \{\n(.*?)\n\}\n", text, re.S):
        if "Wrong number or type of arguments for overloaded function" in body:
            continue  # a dispatcher; its forms are scanned on their own
        export = re.sub(r"__SWIG_\d+$", "", name)
        for swig_type in re.findall(r"SWIG_ConvertPtr\(swig_obj\[\d+\],\s*&argp\d+,\s*(SWIGTYPE_p_\w+)", body):
            if swig_type not in classes:
                found.append((export, "takes", opaque(swig_type), False))
        for made, swig_type in re.findall(r"SWIG_NewPointerObj\((\(new [^;]*?\)|SWIG_as_voidptr\(result\)),\s*"
                                          r"(SWIGTYPE_p_\w+)", body):
            if swig_type not in classes:
                found.append((export, "gives", opaque(swig_type), made.startswith("(new ")))
        if re.search(r"\barg\d+ = &buf\d+;", body):
            string_references.append(export)
    return found, string_references


def scan_csharp_wrapper(wrapper):
    """The managed host's exports that take a C string reference as input (its output is lost)."""
    with open(wrapper, encoding="utf-8") as file:
        text = file.read()
    return [name for name, body in re.findall(r"\nSWIGEXPORT [^\n]*?\b(CSharp_\w+)\([^)]*\) \{\n(.*?)\n\}\n", text, re.S)
            if re.search(r"\btemp\d+ = \(char \*\)jarg\d+;\s*arg\d+ = &temp\d+;", body)]


class HostTypesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.csharp = scan_csharp(os.path.join(GENERATED, "csharp"))
        cls.python, cls.string_references = scan_python(os.path.join(GENERATED, "pyzovistaPYTHON_wrap.cxx"))
        cls.string_references += scan_csharp_wrapper(os.path.join(GENERATED, "libZovistaCSHARP_wrap.cxx"))
        assert cls.csharp and cls.python, "no wrappers found in " + GENERATED

    def entries(self):
        for language, found in (("csharp", self.csharp), ("python", self.python)):
            for export, direction, swig_type, by_value in found:
                yield language, export, direction, swig_type, by_value

    def reason(self, language, export, direction, swig_type):
        if language == "python" and MACHINERY.search(export) and MACHINERY_TYPES.match(swig_type):
            return GENERATOR_MACHINERY
        if (language, export) in EXPORTS:
            return EXPORTS[(language, export)]
        if swig_type in HANDLES:
            return HANDLES[swig_type]
        if direction == "takes" and swig_type in NULL_ONLY:
            return NULL_ONLY[swig_type]
        return None

    def test_no_export_returns_a_copy_that_nothing_frees(self):
        leaking = sorted("%s %s gives %s" % (language, export, swig_type)
                         for language, export, direction, swig_type, by_value in self.entries()
                         if by_value and self.reason(language, export, direction, swig_type) != GENERATOR_MACHINERY)
        self.assertEqual(leaking, [])

    def test_no_export_takes_a_reference_to_a_text_as_input(self):
        self.assertEqual(self.string_references, [])

    def test_every_opaque_type_an_export_uses_has_a_reason(self):
        unexplained = sorted("%s %s %s %s" % entry[:4] for entry in self.entries()
                             if self.reason(*entry[:4]) is None)
        self.assertEqual(unexplained, [], "\n".join(unexplained))

    def test_every_reason_is_still_needed(self):
        used_types = {swig_type for _, _, _, swig_type, _ in self.entries()}
        used_exports = {(language, export) for language, export, _, _, _ in self.entries()}
        stale = sorted([t for t in HANDLES if t not in used_types] + [t for t in NULL_ONLY if t not in used_types] +
                       ["%s %s" % key for key in EXPORTS if key not in used_exports])
        self.assertEqual(stale, [])


if __name__ == "__main__":
    unittest.main()
