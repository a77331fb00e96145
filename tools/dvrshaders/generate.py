#!/usr/bin/python3
"""Writes the ray-casting fragment shader of every render variant.

The renders and their options come from the scheme file (RenderSchemes.xml):
every option combination that the render's rules allow is a file of its own,
named fshader + defaultDefines + "-" + defines of each chosen option, latest
option first, + ".fs", the order in which the engine looks them up.

Each file is the version line, the render's mode define and the chosen options'
defines, the render's uniform interface (uniforms/<fshader>.glsl) and the
shared brick ray marcher (RayCast.glsl).

    generate.py SCHEMES OUT_FOLDER   writes every variant into OUT_FOLDER and
                                     removes any other .fs file there
    generate.py --list SCHEMES       prints the variants' file names, one a line
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

HERE = pathlib.Path(__file__).resolve().parent


class SchemeError(Exception):
    pass


def Required(element, attribute):
    value = element.get(attribute)
    if value is None:
        raise SchemeError(f"<{element.tag}> without a {attribute} attribute")
    return value


def Option(element):
    return (Required(element, "name"), Required(element, "defines"))


def Combinations(chosen, remaining):
    """Every subset of the remaining options, the one without the last option first."""
    if not remaining:
        yield list(chosen)
        return
    yield from Combinations(chosen, remaining[:-1])
    yield from Combinations(chosen + [remaining[-1]], remaining[:-1])


def Allowed(combination, rules):
    names = {name for name, _ in combination}
    for name, _ in combination:
        active, inactive = rules.get(name, ([], []))
        if any(needed not in names for needed in active) or any(forbidden in names for forbidden in inactive):
            return False
    return True


def Variants(schemes):
    """(file name, render name, fshader, chosen option names) of every allowed variant."""
    try:
        root = ElementTree.parse(schemes).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise SchemeError(f"cannot read the scheme file: {error}") from error
    globals_ = [Option(element) for element in root.findall("global_option")]
    variants = []
    for render in root.findall("render"):
        name = Required(render, "name")
        fshader = Required(render, "fshader")
        defaults = render.find("defaultDefines")
        suffix = defaults.get("list", "") if defaults is not None else ""
        options = [Option(element) for element in render.findall("option")] + globals_
        rules = {}
        for rule in render.findall("option_rule"):
            # A later rule for the same option replaces the earlier one.
            rules[Required(rule, "condition")] = ([Required(e, "name") for e in rule.findall("active")],
                                                  [Required(e, "name") for e in rule.findall("inactive")])
        for combination in Combinations([], options):
            if Allowed(combination, rules):
                file = fshader + suffix + "".join("-" + defines for _, defines in combination) + ".fs"
                variants.append((file, name, fshader, [option for option, _ in combination]))
    names = [file for file, _, _, _ in variants]
    duplicates = sorted({file for file in names if names.count(file) > 1})
    if duplicates:
        raise SchemeError("two variants share the file " + ", ".join(duplicates))
    return variants


def Source(render, fshader, options, body):
    uniforms = HERE / "uniforms" / (fshader + ".glsl")
    try:
        interface = uniforms.read_text()
    except OSError as error:
        raise SchemeError(f"render '{render}' has no uniform interface: {error}") from error
    lines = ["#version 450 compatibility\n", f"#define MODE_{fshader.upper()}\n"]
    lines += [f"#define {option}\n" for option in options]
    lines.append(f'// One option combination of the "{render}" render mode. It keeps the render\'s uniform\n'
                 "// interface; the ray marcher of the mode fills in the shading.\n")
    return "".join(lines) + interface + "out vec4 o_color;\n" + body


def Main(arguments):
    if len(arguments) == 2 and arguments[0] == "--list":
        for file, _, _, _ in Variants(arguments[1]):
            print(file)
        return
    if len(arguments) != 2 or arguments[0].startswith("-"):
        raise SchemeError("usage: generate.py SCHEMES OUT_FOLDER | generate.py --list SCHEMES")
    body = (HERE / "RayCast.glsl").read_text()
    # Every text first, so that a render that fails leaves the folder as it was.
    sources = {file: Source(render, fshader, options, body)
               for file, render, fshader, options in Variants(arguments[0])}
    folder = pathlib.Path(arguments[1])
    folder.mkdir(parents=True, exist_ok=True)
    # The folder holds only generated variants: one that the schemes no longer
    # name must not be found by a search path.
    for stale in folder.glob("*.fs"):
        if stale.name not in sources:
            stale.unlink()
    for file, text in sources.items():
        (folder / file).write_text(text)


if __name__ == "__main__":
    try:
        Main(sys.argv[1:])
    except SchemeError as error:
        sys.exit(f"generate.py: {error}")
