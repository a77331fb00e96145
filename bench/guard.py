#!/usr/bin/python3
"""Reruns the benchmarks that bench/RESULTS.md names and says which ratio got worse.

RESULTS.md has one section ("## name") per benchmark. In a section:
  - run: <command>          a command to run from the repository's root (no shell;
                            quotes group words); any number of them
  | <figure> | <value> | <lower or higher> |
                            a stored figure: its name, its last value and which
                            way is better
  - machine: ...            where the stored figures were measured
The commands print their figures as lines "ratio: <figure> <value> <lower|higher>".

A figure is worse when it moved the wrong way by more than the tolerance (20 %):
a "lower" figure above 1.2 times its stored value, a "higher" one below its
stored value divided by 1.2. A stored figure that no command printed counts as
worse too; a printed figure that is not stored is listed as new.

Usage: guard.py [--update] [--section NAME] [--tolerance 0.2] [--results bench/RESULTS.md]
  --update  writes the new figures and this machine into RESULTS.md
Exit code: 0 when nothing got worse, 1 when something did or a command failed.
Run it before landing a change to conversion, block I/O or drawing; it is not a
test: the figures need a quiet machine.
"""

import argparse
import datetime
import os
import platform
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATIO = re.compile(r"^ratio: (\S+) ([-+0-9.eE]+) (lower|higher)\s*$")
ROW = re.compile(r"^\|\s*([A-Za-z0-9_.\-]+)\s*\|\s*([-+0-9.eE]+)\s*\|\s*(lower|higher)\s*\|\s*$")
SECTION = re.compile(r"^## (\S+)")


def parse_results(text):
    """Per section: its runs and its stored figures {name: (value, better)}."""
    sections = {}
    current = None
    for line in text.splitlines():
        heading = SECTION.match(line)
        if heading:
            current = sections.setdefault(heading.group(1), {"runs": [], "figures": {}})
            continue
        if current is None:
            continue
        if line.startswith("- run: "):
            current["runs"].append(line[len("- run: "):].strip().strip("`"))
            continue
        row = ROW.match(line)
        if row:
            current["figures"][row.group(1)] = (float(row.group(2)), row.group(3))
    return sections


def machine():
    cores = len(os.sched_getaffinity(0))
    model = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        mesa = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "libgl1-mesa-dri"], capture_output=True,
                              text=True, check=False).stdout.strip() or "not installed"
    except OSError:
        mesa = "unknown"
    return f"{cores} cores, {model}, Mesa {mesa}"


def run(command):
    """The figures a command printed, or None when it failed."""
    print(f"$ {command}", flush=True)
    try:
        done = subprocess.run(shlex.split(command), cwd=ROOT, capture_output=True, text=True, check=False)
    except OSError as error:
        print(f"  cannot run it: {error}")
        return None
    figures = {}
    for line in done.stdout.splitlines():
        match = RATIO.match(line.strip())
        if match:
            figures[match.group(1)] = (float(match.group(2)), match.group(3))
    if done.returncode != 0:
        print(f"  failed with exit code {done.returncode}")
        for line in (done.stderr or done.stdout).strip().splitlines()[-5:]:
            print(f"  | {line}")
        return None
    return figures


def worse(stored, now, better, tolerance):
    if better == "lower":
        return now > stored * (1.0 + tolerance)
    return now * (1.0 + tolerance) < stored


def update(text, name, figures, where):
    """The RESULTS.md text with the section's table and machine line replaced; a
    section without them gets them at its end."""
    lines = text.splitlines()
    out = []
    inside = False
    written = False
    table = [f"- machine: {where} ({datetime.date.today().isoformat()})", "", "| figure | ratio | better |",
             "| --- | --- | --- |"]
    table += [f"| {figure} | {figures[figure][0]:.3f} | {figures[figure][1]} |" for figure in sorted(figures)]

    def close_section():
        # The section ends here: its table goes after its last non-blank line.
        blanks = []
        while out and not out[-1].strip():
            blanks.append(out.pop())
        out.extend(table)
        out.extend(blanks or [""])

    for line in lines:
        heading = SECTION.match(line)
        if heading:
            if inside and not written:
                close_section()
                written = True
            inside = heading.group(1) == name
        if inside and (ROW.match(line) or line.startswith("- machine: ")):
            if not written:
                out.extend(table)
                written = True
            continue
        if inside and line.strip() in ("| figure | ratio | better |", "| --- | --- | --- |"):
            continue
        out.append(line)
    if inside and not written:
        close_section()
        written = True
    if not written:
        raise SystemExit(f"RESULTS.md: no section {name}")
    # The old table's surrounding blank lines stay where they were: one is enough.
    text = "\n".join(out) + "\n"
    return re.sub(r"\n{3,}", "\n\n", text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--section")
    parser.add_argument("--tolerance", type=float, default=0.2)
    parser.add_argument("--results", default=os.path.join(ROOT, "bench", "RESULTS.md"))
    args = parser.parse_args()

    with open(args.results) as f:
        text = f.read()
    sections = parse_results(text)
    if args.section and args.section not in sections:
        print(f"{args.results} has no section {args.section}")
        return 1
    here = machine()
    print(f"machine: {here}")
    failed = False
    for name, section in sections.items():
        if args.section and name != args.section:
            continue
        if not section["runs"]:
            print(f"{name}: no commands yet")
            continue
        figures = {}
        for command in section["runs"]:
            printed = run(command)
            if printed is None:
                failed = True
                continue
            figures.update(printed)
        for figure, (stored, better) in sorted(section["figures"].items()):
            if figure not in figures:
                print(f"MISSING {figure}: stored {stored:.3f}, not printed by any command")
                failed = True
                continue
            now = figures[figure][0]
            change = (now / stored - 1.0) * 100.0 if stored else 0.0
            if worse(stored, now, better, args.tolerance):
                print(f"WORSE   {figure}: stored {stored:.3f}, now {now:.3f} ({change:+.0f} %, {better} is better)")
                failed = True
            else:
                print(f"ok      {figure}: stored {stored:.3f}, now {now:.3f} ({change:+.0f} %)")
        for figure in sorted(set(figures) - set(section["figures"])):
            print(f"NEW     {figure}: {figures[figure][0]:.3f} ({figures[figure][1]} is better)")
        if args.update and figures:
            text = update(text, name, figures, here)
    if args.update:
        with open(args.results, "w") as f:
            f.write(text)
        print(f"wrote {args.results}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
