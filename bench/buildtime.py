#!/usr/bin/python3
"""Times what CI runs, the README's test command and then scripts/check-includes
(or, with --release, the README's first command's build), on a fresh copy of the
working tree.

Clones the repository into a scratch folder and lays the working tree's tracked and
untracked (not ignored) files over it, runs scripts/test and scripts/check-includes
(scripts/build with --release) there confined to the given cores, and prints:
  - wall time of the sanitizer build and of the test suite,
  - processor-minutes of the build (per library and per test program), and of the suite,
  - the slowest translation units and links,
  - per test label (each test program's name is one), the tests' summed time,
    processor time and largest resident size, and the ten slowest tests,
  - how long tests waited while a processor was free: the slot-minutes in which
    the running tests held fewer slots than the suite may use at once (a test of
    several processors holds that many) although tests were left to start
    (resource locks hold them back), how long the tests still running when the
    last one started ran on, and per resource lock the summed time of the tests
    that hold it, which no schedule can go below.

With --also-test-on, the test phase is run again on the same build confined to
other cores (with an empty shader cache, as on a fresh clone), and its wall time
and waiting are printed for each.

Every compile and link is measured through CMake's launcher hooks; the cmake and
ctest processes are measured through shims put first on PATH, and the ctest shim
stamps each line of the suite's output with its time. Nothing in the project is
changed.

  bench/buildtime.py                   # two cores, as CI may have
  bench/buildtime.py --cores 0-7 --also-test-on 0,1
  bench/buildtime.py --cores 0-7 --top 40
  bench/buildtime.py --release --cores 0-7   # the optimised build users make
"""

import argparse
import collections
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def run_measured(argv, log_path, kind):
    """Runs argv, then appends one JSON line with its CPU and wall time to log_path."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    status = subprocess.call(argv)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    record = {
        "kind": kind,
        "user": after.ru_utime - before.ru_utime,
        "sys": after.ru_stime - before.ru_stime,
        "wall": wall,
        "end": time.time(),
        "argv": argv,
        "cwd": os.getcwd(),
    }
    with open(log_path, "a") as log:
        log.write(json.dumps(record) + "\n")
    return status


def launcher_main(kind, argv):
    return run_measured(argv, os.environ["ZV_BUILDTIME_LOG"], kind)


def shim_main(tool, argv):
    real = os.environ["ZV_BUILDTIME_REAL_" + tool.upper()]
    if tool == "ctest" and "-N" not in argv and "--show-only" not in " ".join(argv):
        return run_stamped([real] + argv, os.environ["ZV_BUILDTIME_LOG"])
    return run_measured([real] + argv, os.environ["ZV_BUILDTIME_LOG"], tool)


def run_stamped(argv, log_path):
    """Runs the suite like run_measured, passing its output on and writing each line
    with its time (seconds since the start) to <log>.ctest-<n>.lines."""
    index = 0
    while os.path.exists(f"{log_path}.ctest-{index}.lines"):
        index += 1
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    with open(f"{log_path}.ctest-{index}.lines", "w") as lines:
        for raw in process.stdout:
            sys.stdout.buffer.write(raw)
            sys.stdout.buffer.flush()
            lines.write(f"{time.monotonic() - start:.3f} {raw.decode(errors='replace')}")
    status = process.wait()
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    record = {
        "kind": "ctest",
        "user": after.ru_utime - before.ru_utime,
        "sys": after.ru_stime - before.ru_stime,
        "wall": wall,
        "argv": argv,
        "cwd": os.getcwd(),
        "lines": f"{log_path}.ctest-{index}.lines",
    }
    with open(log_path, "a") as log:
        log.write(json.dumps(record) + "\n")
    return status


def output_of(argv):
    for i, arg in enumerate(argv):
        if arg == "-o" and i + 1 < len(argv):
            return argv[i + 1]
    return ""


def target_of(output):
    """CMakeFiles/<target>.dir/... for objects; the file name for links."""
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if match:
        return match.group(1)
    name = os.path.basename(output)
    name = re.sub(r"^lib", "", name)
    return re.sub(r"\.(a|so)$", "", name)


def source_of(argv):
    for i, arg in enumerate(argv):
        if arg == "-c" and i + 1 < len(argv):
            return argv[i + 1]
    return ""


def mark_last_suite_run(log_path, cores):
    """Notes on the log's last suite run which cores it was confined to."""
    records = [json.loads(line) for line in open(log_path)]
    for record in reversed(records):
        if record["kind"] == "ctest" and "lines" in record:
            record["cores"] = cores
            break
    with open(log_path, "w") as log:
        for record in records:
            log.write(json.dumps(record) + "\n")


def minutes(seconds):
    return seconds / 60.0


def parallel_jobs(argv):
    """The -j / --parallel figure of a ctest command line (1 without one)."""
    for i, arg in enumerate(argv):
        if arg in ("-j", "--parallel") and i + 1 < len(argv):
            return int(argv[i + 1])
        match = re.fullmatch(r"(?:-j|--parallel=)(\d+)", arg)
        if match:
            return int(match.group(1))
    return 1


def test_properties(build_dir, wanted):
    """Test name -> the values of one property, as ctest lists them."""
    try:
        listing = json.loads(subprocess.check_output(
            [os.environ.get("ZV_BUILDTIME_REAL_CTEST", "ctest"), "--show-only=json-v1"], cwd=build_dir,
            stderr=subprocess.DEVNULL))
    except (OSError, subprocess.CalledProcessError, ValueError):
        return {}
    values = {}
    for test in listing.get("tests", []):
        for prop in test.get("properties", []):
            if prop.get("name") == wanted:
                value = prop.get("value", [])
                values[test["name"]] = list(value) if isinstance(value, list) else [value]
    return values


def batch_figures(log):
    """From ctest's LastTest.log: {ctest test: (wall s, cpu s, peak MB)} and
    [(ms, gtest test)] of every test that ran inside the batches."""
    batches = {}
    cases = []
    name = None
    cpu = peak = None
    for line in open(log, errors="replace"):
        match = re.match(r"^\d+/\d+ Test: (.+)$", line)
        if match:
            name, cpu, peak = match.group(1).strip(), None, None
            continue
        match = re.match(r"^\[ BATCHSTAT \] cpu ([\d.]+) s, peak (\d+) MB", line)
        if match:
            cpu, peak = float(match.group(1)), int(match.group(2))
            continue
        match = re.match(r"^\[ +(?:OK|FAILED) +\] (\S+) \((\d+) ms\)", line)
        if match:
            cases.append((int(match.group(2)), match.group(1)))
            continue
        match = re.match(r'^"?(.+?)"? time elapsed: |^Test time = +([\d.]+) sec', line)
        if match and match.group(2) and name is not None:
            batches[name] = (float(match.group(2)), cpu, peak)
    return batches, cases


def first_suite_log(scratch):
    """Where the first run's LastTest.log is kept: ctest rewrites that file whenever
    it starts, even to list the tests, so the report reads a copy."""
    return os.path.join(scratch, "LastTest-first.log")


def keep_suite_log(tree, scratch):
    log = os.path.join(tree, "build/sanitize/Testing/Temporary/LastTest.log")
    if os.path.exists(log):
        shutil.copyfile(log, first_suite_log(scratch))


def report_labels(build_dir, top, log):
    """Per label: the tests' summed wall and processor time and their largest
    resident size; then the slowest tests."""
    if not os.path.exists(log):
        return
    batches, cases = batch_figures(log)
    labels = test_properties(build_dir, "LABELS")
    per_label = collections.defaultdict(lambda: [0, 0.0, 0.0, 0])
    for name, (seconds, cpu, peak) in batches.items():
        for label in labels.get(name, ["(none)"]):
            entry = per_label[label]
            entry[0] += 1
            entry[1] += seconds
            entry[2] += cpu or 0.0
            entry[3] = max(entry[3], peak or 0)
    print("\n== per label: ctest tests, summed wall and processor time, largest resident size")
    print(f"{'label':32s} {'tests':>6s} {'wall min':>9s} {'cpu min':>8s} {'peak MB':>8s}")
    for label, (count, seconds, cpu, peak) in sorted(per_label.items(), key=lambda kv: -kv[1][1]):
        print(f"{label:32s} {count:6d} {minutes(seconds):9.2f} {minutes(cpu):8.2f} {peak:8d}")
    print(f"\n== slowest {min(top, 10)} tests (wall seconds, inside their batches)")
    for ms, name in sorted(cases, reverse=True)[:min(top, 10)]:
        print(f"{ms / 1000.0:8.1f}  {name}")


def schedule_of(lines_path):
    """(start of the first test, {test name: (start, end)}) from a stamped ctest output."""
    starts = {}
    spans = {}
    for line in open(lines_path, errors="replace"):
        stamp, _, text = line.partition(" ")
        match = re.match(r"\s*Start\s+\d+: (\S+)", text)
        if match:
            starts[match.group(1)] = float(stamp)
            continue
        match = re.match(r"\s*\d+/\d+ Test\s+#\d+: (\S+) ", text)
        if match and match.group(1) in starts:
            spans[match.group(1)] = (starts[match.group(1)], float(stamp))
    first = min((start for start, _ in spans.values()), default=0.0)
    return first, spans


def report_waiting(record, locks, processors):
    """Prints how long tests waited in one stamped run of the suite."""
    jobs = parallel_jobs(record["argv"])
    first, spans = schedule_of(record["lines"])
    if not spans:
        return

    # A test of PROCESSORS n holds n slots (all of them when there are fewer).
    def slots(name):
        return min(jobs, int(float(processors.get(name, [1])[0])))

    events = sorted([(start, slots(name)) for name, (start, _) in spans.items()] +
                    [(end, -slots(name)) for name, (_, end) in spans.items()])
    unstarted = len(spans)
    held = 0
    idle = 0.0
    previous = first
    for moment, change in events:
        if unstarted > 0 and held < jobs:
            idle += (jobs - held) * (moment - previous)
        previous = moment
        held += change
        if change > 0:
            unstarted -= 1
    last_start = max(start for start, _ in spans.values())
    end = max(finish for _, finish in spans.values())
    print(f"  {len(spans)} tests, {jobs} at once; {first:.0f} s before the first test starts (test discovery)")
    print(f"  waiting: {minutes(idle):6.2f} slot-minutes in which a slot was free while tests were left to start")
    print(f"  the last test started {minutes(last_start - first):.2f} min in; the tests still running then "
          f"took {minutes(end - last_start):.2f} min more")
    per_lock = collections.defaultdict(float)
    for name, (start, end) in spans.items():
        for lock in locks.get(name, []):
            per_lock[lock] += end - start
    for lock, seconds in sorted(per_lock.items(), key=lambda kv: -kv[1]):
        print(f"  lock {lock:30s} held {minutes(seconds):6.2f} min in all (its tests run one at a time)")
    if not per_lock:
        print("  no test holds a resource lock")


def report(log_path, ctest_costs, top):
    records = [json.loads(line) for line in open(log_path)]
    compiles = [r for r in records if r["kind"] == "compile"]
    links = [r for r in records if r["kind"] == "link"]
    builds = [r for r in records if r["kind"] == "cmake" and "--build" in r["argv"]]
    checks = [r for r in records if r["kind"] == "check-includes"]
    configures = [r for r in records if r["kind"] == "cmake" and "--build" not in r["argv"]]
    # The first run of the suite belongs to the command; later ones are --also-test-on reruns.
    suite_runs = [r for r in records if r["kind"] == "ctest" and "lines" in r]
    tests = suite_runs[:1]

    def cpu(rs):
        return sum(r["user"] + r["sys"] for r in rs)

    def wall(rs):
        return sum(r["wall"] for r in rs)

    print("== totals")
    print(f"configure        wall {minutes(wall(configures)):6.2f} min   cpu {minutes(cpu(configures)):6.2f} min")
    print(f"build            wall {minutes(wall(builds)):6.2f} min   cpu {minutes(cpu(builds)):6.2f} min")
    print(f"  of which compiles   {len(compiles):5d}         cpu {minutes(cpu(compiles)):6.2f} min")
    print(f"  of which links      {len(links):5d}         cpu {minutes(cpu(links)):6.2f} min")
    if ctest_costs is not None:
        print(f"test suite       wall {minutes(wall(tests)):6.2f} min   cpu {minutes(cpu(tests)):6.2f} min")
    if checks:
        print(f"check-includes   wall {minutes(wall(checks)):6.2f} min   cpu {minutes(cpu(checks)):6.2f} min")
    everything = configures + builds + tests + checks
    print(f"whole command    wall {minutes(wall(everything)):6.2f} min   cpu {minutes(cpu(everything)):6.2f} min")

    per_target = collections.defaultdict(lambda: [0.0, 0.0, 0])
    for r in compiles:
        entry = per_target[target_of(output_of(r["argv"]))]
        entry[0] += r["user"] + r["sys"]
        entry[2] += 1
    for r in links:
        per_target[target_of(output_of(r["argv"]))][1] += r["user"] + r["sys"]
    print("\n== processor-minutes per target (compile + link)")
    print(f"{'target':40s} {'units':>5s} {'compile':>8s} {'link':>7s} {'total':>7s}")
    ranked = sorted(per_target.items(), key=lambda kv: -(kv[1][0] + kv[1][1]))
    for name, (c, l, n) in ranked:
        print(f"{name:40s} {n:5d} {minutes(c):8.2f} {minutes(l):7.2f} {minutes(c + l):7.2f}")

    print(f"\n== slowest {top} translation units (cpu seconds)")
    for r in sorted(compiles, key=lambda r: -(r["user"] + r["sys"]))[:top]:
        source = re.sub(r"^.*/zv-buildtime-[^/]+/tree/", "", os.path.join(r["cwd"], source_of(r["argv"])))
        print(f"{r['user'] + r['sys']:8.1f}  {source}")

    report_tail(compiles + links)

    print(f"\n== slowest {min(top, 15)} links (cpu seconds)")
    for r in sorted(links, key=lambda r: -(r["user"] + r["sys"]))[:min(top, 15)]:
        print(f"{r['user'] + r['sys']:8.1f}  {os.path.basename(output_of(r['argv']))}")

    if ctest_costs is None:
        return
    build_dir = os.path.dirname(os.path.dirname(os.path.dirname(ctest_costs)))
    locks = test_properties(build_dir, "RESOURCE_LOCK")
    processors = test_properties(build_dir, "PROCESSORS")
    for index, run in enumerate(suite_runs):
        cores = run.get("cores", "")
        name = "the command's test phase" if index == 0 else f"test phase again on cores {cores}"
        print(f"\n== {name}: wall {minutes(run['wall']):6.2f} min   cpu {minutes(run['user'] + run['sys']):6.2f} min")
        report_waiting(run, locks, processors)

    report_labels(build_dir, top, first_suite_log(os.path.dirname(log_path)))
    if os.path.exists(ctest_costs):
        costs = []
        for line in open(ctest_costs):
            parts = line.split()
            if len(parts) == 3 and parts[0] != "---":
                costs.append((float(parts[2]), parts[0]))
        per_program = collections.defaultdict(float)
        for seconds, name in costs:
            per_program[name.split(".")[0]] += seconds
        print(f"\n== slowest {min(top, 15)} tests (wall seconds)")
        for seconds, name in sorted(costs, reverse=True)[:min(top, 15)]:
            print(f"{seconds:8.1f}  {name}")
        print("\n== wall seconds per test suite (sum over its tests)")
        for name, seconds in sorted(per_program.items(), key=lambda kv: -kv[1])[:top]:
            print(f"{seconds:8.1f}  {name}")


def report_tail(steps):
    """Prints the steps that ran last: the end of a build that only few cores work on,
    where one long unit keeps everyone waiting."""
    if not steps or not all("end" in r for r in steps):
        return
    # Each record is written when its step ends; its wall time gives the start.
    spans = [(r["end"], r["wall"], r) for r in steps]
    first = min(end - wall for end, wall, _ in spans)
    last = max(end for end, _, _ in spans)
    print(f"\n== the build's compiles and links, {minutes(last - first):.2f} min of wall time; the last to finish")
    print(f"{'started':>8s} {'ended':>8s} {'wall s':>7s}")
    for end, wall, r in sorted(spans, key=lambda span: span[0])[-8:]:
        argv = r["argv"]
        name = source_of(argv) if r["kind"] == "compile" else output_of(argv)
        name = re.sub(r"^.*/zv-buildtime-[^/]+/tree/", "", os.path.join(r["cwd"], name))
        print(f"{end - wall - first:8.1f} {end - first:8.1f} {wall:7.1f}  {name}")


def copy_tree(destination):
    # A clone, so that scripts/check-includes finds the history it compares with.
    subprocess.check_call(["git", "clone", "-q", "--no-local", ROOT, destination])
    deleted = subprocess.check_output(["git", "ls-files", "--deleted", "-z"], cwd=ROOT).decode().split("\0")
    for name in deleted:
        if name and os.path.lexists(os.path.join(destination, name)):
            os.remove(os.path.join(destination, name))
    files = subprocess.check_output(
        ["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT).decode().split("\0")
    for name in files:
        if not name or not os.path.lexists(os.path.join(ROOT, name)):
            continue
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, name), target, follow_symlinks=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cores", default="0,1", help="taskset core list (default: 0,1)")
    parser.add_argument("--top", type=int, default=25, help="how many slowest units to list")
    parser.add_argument("--keep", action="store_true", help="keep the scratch copy and its build")
    parser.add_argument("--also-test-on", metavar="CORES", action="append", default=[],
                        help="run the test phase again on these cores (repeatable)")
    parser.add_argument("--release", action="store_true",
                        help="time scripts/build (the README's first command builds with it) instead of scripts/test")
    parser.add_argument("--report", metavar="LOG", help="only print the report of an earlier run's log")
    parser.add_argument("ctest_args", nargs="*", help="passed to the suite (e.g. -L unit)")
    args = parser.parse_args()

    if args.report:
        costs = os.path.join(os.path.dirname(args.report), "tree/build/sanitize/Testing/Temporary/CTestCostData.txt")
        report(args.report, None if args.release else costs, args.top)
        return 0

    scratch = tempfile.mkdtemp(prefix="zv-buildtime-")
    # Open to other users as a clone's folder is: a test runs a program of the build
    # under another user id.
    os.chmod(scratch, 0o755)
    tree = os.path.join(scratch, "tree")
    copy_tree(tree)
    log_path = os.path.join(scratch, "buildtime.log")
    shims = os.path.join(scratch, "shims")
    os.makedirs(shims)
    me = os.path.abspath(__file__)
    env = dict(os.environ)
    env["ZV_BUILDTIME_LOG"] = log_path
    for tool in ("cmake", "ctest"):
        env["ZV_BUILDTIME_REAL_" + tool.upper()] = shutil.which(tool)
        shim = os.path.join(shims, tool)
        with open(shim, "w") as f:
            f.write(f"#!/bin/sh\nexec /usr/bin/python3 '{me}' --shim {tool} \"$@\"\n")
        os.chmod(shim, 0o755)
    env["PATH"] = shims + os.pathsep + env["PATH"]
    for lang in ("C", "CXX"):
        env[f"CMAKE_{lang}_COMPILER_LAUNCHER"] = f"/usr/bin/python3;{me};--launch;compile"
        env[f"CMAKE_{lang}_LINKER_LAUNCHER"] = f"/usr/bin/python3;{me};--launch;link"
    # The build uses every core it is given, as scripts/test does with nproc.
    cores = subprocess.check_output(["taskset", "-c", args.cores, "nproc"]).decode().strip()
    env["CMAKE_BUILD_PARALLEL_LEVEL"] = cores

    command = "scripts/build" if args.release else "scripts/test"
    print(f"timing {command} in {tree} on cores {args.cores} ({cores} jobs)", flush=True)
    start = time.monotonic()
    extra = [] if args.release else args.ctest_args
    status = subprocess.call(["taskset", "-c", args.cores, command] + extra, cwd=tree, env=env)
    print(f"\n{command} exited with {status} after {minutes(time.monotonic() - start):.2f} min\n")
    if args.release:
        report(log_path, None, args.top)
        finish(args, scratch, log_path)
        return status
    mark_last_suite_run(log_path, args.cores)
    keep_suite_log(tree, scratch)
    if status == 0 and not args.ctest_args:
        # The rest of .ci/run.
        print("timing scripts/check-includes", flush=True)
        plain = {k: v for k, v in env.items() if "_LAUNCHER" not in k}
        status = subprocess.call(["taskset", "-c", args.cores, "/usr/bin/python3", me, "--launch", "check-includes",
                                  "scripts/check-includes"], cwd=tree, env=plain)
    build_dir = os.path.join(tree, "build/sanitize")
    for cores_again in args.also_test_on:
        # As on a fresh clone: no shader cache and no test costs from the run before.
        shutil.rmtree(os.path.join(build_dir, "mesa_shader_cache"), ignore_errors=True)
        costs = os.path.join(build_dir, "Testing/Temporary/CTestCostData.txt")
        kept_costs = costs + ".first"
        if os.path.exists(costs):
            os.replace(costs, kept_costs)
        count = subprocess.check_output(["taskset", "-c", cores_again, "nproc"]).decode().strip()
        env["CMAKE_BUILD_PARALLEL_LEVEL"] = count
        print(f"timing the test phase again on cores {cores_again} ({count} jobs)", flush=True)
        again = subprocess.call(["taskset", "-c", cores_again, "scripts/test"] + args.ctest_args, cwd=tree, env=env)
        mark_last_suite_run(log_path, cores_again)
        print(f"\nthe test phase on cores {cores_again} exited with {again}\n")
        status = status or again
        if os.path.exists(kept_costs):
            os.replace(kept_costs, costs)
    report(log_path, os.path.join(tree, "build/sanitize/Testing/Temporary/CTestCostData.txt"), args.top)
    finish(args, scratch, log_path)
    return status


def finish(args, scratch, log_path):
    if args.keep:
        print(f"\nkept {scratch}; bench/buildtime.py --report {log_path} prints this again")
    else:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--launch":
        sys.exit(launcher_main(sys.argv[2], sys.argv[3:]))
    if len(sys.argv) > 2 and sys.argv[1] == "--shim":
        sys.exit(shim_main(sys.argv[2], sys.argv[3:]))
    sys.exit(main())
