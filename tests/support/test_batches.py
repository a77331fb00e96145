#!/usr/bin/python3
"""Runs the tests of one GoogleTest program in batches: up to a batch size of its
tests share a process, in the order the program lists them (a suite's tests stay
together, and small suites share a batch), so that the program's start-up, its
libraries and its leak check at exit are paid once per batch instead of once per
test.

  test_batches.py discover --binary B --out F.cmake [--batch-size N] [--alone NAME ...]
                           [--labels a,b] [--cost N] [--lock R] [--processors N] [--suites-apart] [--workdir D]
                           [--environment V=X]
      Lists the program's tests and writes the CTest file that adds one test per
      batch (named after its suites, "Suite", "Suite#2", "SuiteA+SuiteB" ...). A name given with
      --alone (a suite "Suite" or a test "Suite.Case") runs in a process of its own;
      with --processors each batch holds N of ctest's slots (ctest gives a batch
      that asks for more than it runs at once all of them); with
      --suites-apart a batch holds the tests of one suite only.
  test_batches.py run --binary B --tests Suite.A:Suite.B ...
      Runs the batch. A failed test ends its process (the test programs' main sees
      ZV_TEST_BATCH=1), and the tests after it run in a fresh process, so that what a
      failed test leaves behind never reaches another test; a crash is a failure of
      the test that was running. The batch fails when any of its tests failed or a
      process ended badly after its tests (a leak found at exit).
"""

import argparse
import os
import queue
import re
import resource
import subprocess
import sys
import threading
import time

# GoogleTest starts these at the beginning of a line, but a test's own output
# without a line end can stand before them.
RUN = re.compile(r"\[ RUN      \] (\S+)")
ENDED = re.compile(r"\[ +(OK|FAILED|SKIPPED) +\] ([^\s,]+)")


def list_tests(binary):
    # Listing runs no test: the leak check at exit would only repeat the one each
    # batch makes, and the build that lists the tests has none of the test
    # environment's suppressions.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = ":".join(filter(None, [environment.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    output = subprocess.run([binary, "--gtest_list_tests"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, errors="replace", timeout=120, env=environment)
    if output.returncode != 0:
        sys.exit(f"{binary} --gtest_list_tests failed ({output.returncode}):\n{output.stdout}")
    suites = []
    for line in output.stdout.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suites.append((line.split("#")[0].strip().rstrip("."), []))
        elif suites:
            name = line.split("#")[0].strip()
            if not name.startswith("DISABLED_") and not suites[-1][0].startswith("DISABLED_"):
                suites[-1][1].append(suites[-1][0] + "." + name)
    return [(suite, tests) for suite, tests in suites if tests]


def cmake_quote(text):
    return "[==[" + text + "]==]"


def suite_of(test):
    return test.split(".")[0]


def batches_of(suites, alone, size, suites_apart=False):
    """The program's tests in the order it lists them, cut into batches of `size`:
    small suites share a batch, so that a program of many short suites starts a few
    processes rather than one per suite (with suites_apart each suite's batches hold
    its tests only). A name given as alone (a suite or a test) has a process to
    itself."""
    runs = [[]]
    single = []
    for suite, tests in suites:
        if suites_apart and runs[-1]:
            runs.append([])
        for test in tests:
            (single if suite in alone or test in alone else runs[-1]).append(test)
    batches = [run[i:i + size] for run in runs for i in range(0, len(run), size)]
    return batches + [[t] for t in single]


def batch_name(batch, alone):
    """A batch is named after its suites ("Suite", "SuiteA+SuiteB"), a test that runs
    alone after itself."""
    if len(batch) == 1 and (batch[0] in alone or suite_of(batch[0]) in alone):
        return batch[0]
    suites = []
    for test in batch:
        if suite_of(test) not in suites:
            suites.append(suite_of(test))
    return "+".join(suites)


def discover(args):
    properties = ["LABELS", args.labels.replace(",", ";"), "COST", str(args.cost), "WORKING_DIRECTORY", args.workdir,
                  "SKIP_REGULAR_EXPRESSION", r"\[ BATCHSKIP \]"]
    if args.environment:
        properties += ["ENVIRONMENT", ";".join(args.environment)]
    if args.lock:
        properties += ["RESOURCE_LOCK", args.lock]
    if args.processors:
        properties += ["PROCESSORS", str(args.processors)]
    alone = set(args.alone or [])
    lines = []
    used = {}
    for batch in batches_of(list_tests(args.binary), alone, max(1, args.batch_size), args.suites_apart):
        name = batch_name(batch, alone)
        used[name] = used.get(name, 0) + 1
        if used[name] > 1:
            name = f"{name}#{used[name]}"
        command = [sys.executable, os.path.abspath(__file__), "run", "--binary", args.binary,
                   "--tests", ":".join(batch), "--test-timeout", str(args.test_timeout)]
        lines.append("add_test(" + " ".join(cmake_quote(p) for p in [name] + command) + ")")
        # Each test of the batch has the time-out that a test of its own has.
        timeout = ["TIMEOUT", str(args.test_timeout * len(batch) + 60)]
        lines.append("set_tests_properties(" + cmake_quote(name) + " PROPERTIES " +
                     " ".join(cmake_quote(p) for p in properties + timeout) + ")")
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    temporary = args.out + ".tmp"
    with open(temporary, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(temporary, args.out)
    return 0


def report_usage():
    """One line that bench/buildtime.py reads: the batch's processor time and the
    largest resident size of its processes."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"[ BATCHSTAT ] cpu {usage.ru_utime + usage.ru_stime:.2f} s, peak {usage.ru_maxrss // 1024} MB", flush=True)


def run(args):
    status = run_batch(args)
    report_usage()
    return status


def run_batch(args):
    remaining = [t for t in args.tests.split(":") if t]
    environment = dict(os.environ, ZV_TEST_BATCH="1")
    failures = []
    late_exit = None
    skipped_only = True
    while remaining:
        process = subprocess.Popen([args.binary, "--gtest_filter=" + ":".join(remaining)], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=environment, text=True, errors="replace")
        lines = queue.Queue()
        reader = threading.Thread(target=lambda: [lines.put(l) for l in process.stdout] + [lines.put(None)],
                                  daemon=True)
        reader.start()
        running = None
        since = time.monotonic()
        ended = set()
        timed_out = False
        while True:
            try:
                line = lines.get(timeout=5)
            except queue.Empty:
                if running is not None and not timed_out and time.monotonic() - since > args.test_timeout:
                    print(f"[  TIMEOUT ] {running}: still running after {args.test_timeout} s; its process is ended",
                          flush=True)
                    process.kill()
                    timed_out = True
                continue
            if line is None:
                break
            sys.stdout.write(line)
            started = RUN.search(line)
            if started:
                running = started.group(1)
                since = time.monotonic()
                continue
            finished = ENDED.search(line)
            if finished and finished.group(2) == running:
                ended.add(running)
                if finished.group(1) == "FAILED":
                    failures.append(running)
                elif finished.group(1) == "OK":
                    skipped_only = False
                running = None
        reader.join()
        status = process.wait()
        sys.stdout.flush()
        if running is not None:
            # The process died inside this test.
            if not timed_out:
                print(f"[  CRASHED ] {running}: the process ended with status {status} inside this test", flush=True)
            failures.append(running)
            ended.add(running)
        left = [t for t in remaining if t not in ended]
        if left == remaining:
            print(f"[ BATCHFAIL ] the test program ended with status {status} without running {left[0]}", flush=True)
            failures.append(left[0])
            left = left[1:]
        elif status != 0 and not left and not failures:
            late_exit = status
        remaining = left
    if late_exit is not None:
        print(f"[ BATCHFAIL ] the test program ended with status {late_exit} after its tests "
              "(a leak or an error at exit)", flush=True)
        return 1
    if failures:
        print("[ BATCHFAIL ] failed: " + ", ".join(failures), flush=True)
        return 1
    if skipped_only:
        print("[ BATCHSKIP ] every test of this batch was skipped", flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    d = sub.add_parser("discover")
    d.add_argument("--binary", required=True)
    d.add_argument("--out", required=True)
    d.add_argument("--batch-size", type=int, default=20)
    d.add_argument("--alone", nargs="*")
    d.add_argument("--suites-apart", action="store_true")
    d.add_argument("--labels", default="unit")
    d.add_argument("--cost", type=int, default=0)
    d.add_argument("--workdir", default=os.getcwd())
    d.add_argument("--environment", action="append")
    d.add_argument("--lock")
    d.add_argument("--processors", type=int)
    d.add_argument("--test-timeout", type=int, default=900)
    r = sub.add_parser("run")
    r.add_argument("--binary", required=True)
    r.add_argument("--tests", required=True)
    r.add_argument("--test-timeout", type=int, default=900)
    args = parser.parse_args()
    if args.command == "discover":
        return discover(args)
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
