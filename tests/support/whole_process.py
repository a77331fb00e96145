#!/usr/bin/python3
"""Runs test programs whole, all of a program's tests in one process, and compares
with the batches the suite runs them in (tests/support/test_batches.py): a test
that passes in its batch and fails after the program's other tests in one process
(or the other way round) depends on what another test left behind.

  whole_process.py --build B [--program test_x ...] [--label gl] [--jobs N]
                   [--batch-log B/Testing/Temporary/LastTest.log] [--test-timeout S]

For each program that the build's CTest files list (B/tests/test_*_batches.cmake),
in the environment and working folder that CTest gives its batches:
  1. the program runs once with every test it lists; a crash ends that process
     and the tests after it run in a fresh one; a process that fails after its
     tests passed (a leak at exit, a suite that left state behind) is reported;
  2. each test that failed there runs again in its batch, as CTest runs it;
  3. with --batch-log, the results of a CTest run of the batches (its log) are
     read, and a test that failed there and passed whole is reported too.
Prints one line per test whose results differ and a closing line
"N passed, N failed" over the programs (a program whose tests all gave the same
results passed). Exit code 1 when any result differs or a program could not be
run. Programs whose batches hold a resource lock run one at a time; those that may
bind the room's fixed ports also hold the shared machine's room-port lock
(--room-lock, --room-programs).
"""

import argparse
import fcntl
import glob
import os
import re
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_batches  # noqa: E402

QUOTED = re.compile(r"\[==\[(.*?)\]==\]", re.S)
# The programs whose tests may bind the room's fixed ports: on a shared machine
# they hold the room-port lock while they run.
ROOM_PROGRAMS = ["test_sharedroom", "test_zovista_commands", "test_desktopwindow", "test_multiplayer",
                 "test_zvapplication_gl", "test_lossyroom"]


class Batch:
    def __init__(self, name, command, properties):
        self.name = name
        self.command = command
        self.properties = properties
        self.tests = command[command.index("--tests") + 1].split(":")


class Program:
    def __init__(self, name):
        self.name = name
        self.binary = None
        self.batches = []

    def first(self, key, default=None):
        for batch in self.batches:
            if key in batch.properties:
                return batch.properties[key]
        return default

    def tests(self):
        seen = []
        for batch in self.batches:
            seen.extend(t for t in batch.tests if t not in seen)
        return seen

    def batch_of(self, test):
        for batch in self.batches:
            if test in batch.tests:
                return batch
        return None


def read_programs(build):
    programs = []
    for path in sorted(glob.glob(os.path.join(build, "tests", "test_*_batches.cmake"))):
        program = Program(os.path.basename(path)[:-len("_batches.cmake")])
        pending = {}
        with open(path) as f:
            for line in f:
                words = QUOTED.findall(line)
                if line.startswith("add_test(") and words:
                    pending[words[0]] = words[1:]
                elif line.startswith("set_tests_properties(") and words:
                    name, rest = words[0], words[1:]
                    properties = dict(zip(rest[0::2], rest[1::2]))
                    command = pending.pop(name, None)
                    if command:
                        program.batches.append(Batch(name, command, properties))
        if program.batches:
            command = program.batches[0].command
            program.binary = command[command.index("--binary") + 1]
            programs.append(program)
    return programs


def environment_of(program):
    environment = dict(os.environ)
    environment.pop("ZV_TEST_BATCH", None)
    for assignment in filter(None, program.first("ENVIRONMENT", "").split(";")):
        name, _, value = assignment.partition("=")
        environment[name] = value
    return environment


def run_whole(program, tests, timeout, log):
    """{test: "OK" | "FAILED" | "SKIPPED"} of the tests run in as few processes as
    a crash allows."""
    results = {}
    remaining = list(tests)
    workdir = program.first("WORKING_DIRECTORY", os.getcwd())
    late_status = 0
    while remaining:
        command = [program.binary, "--gtest_filter=" + ":".join(remaining)]
        running = None
        started = time.monotonic()
        with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              errors="replace", cwd=workdir, env=environment_of(program)) as process:
            # Each test has the time-out a test of its own has; a test still running
            # after it ends the process.
            since = [time.monotonic()]
            done = threading.Event()

            def watch():
                while not done.wait(5):
                    if time.monotonic() - since[0] > timeout:
                        log.write(f"[  TIMEOUT ] {running}: still running after {timeout} s\n")
                        process.kill()
                        return

            watchdog = threading.Thread(target=watch, daemon=True)
            watchdog.start()
            for line in process.stdout:
                log.write(line)
                begun = test_batches.RUN.search(line)
                if begun:
                    running = begun.group(1)
                    since[0] = time.monotonic()
                    continue
                ended = test_batches.ENDED.search(line)
                if ended and ended.group(2) == running:
                    results[running] = ended.group(1)
                    running = None
            status = process.wait()
            done.set()
            watchdog.join()
            log.flush()
        if running is not None:
            log.write(f"[  CRASHED ] {running}: status {status} after {time.monotonic() - started:.0f} s\n")
            results[running] = "FAILED"
        left = [t for t in remaining if t not in results]
        if left == remaining:
            log.write(f"[ NOT RUN  ] {left[0]}: the program ended with status {status}\n")
            results[left[0]] = "FAILED"
            left = left[1:]
        elif not left and status != 0 and "FAILED" not in results.values():
            # Every test passed and the process failed after them: a leak found at
            # exit, or what a suite left behind (support/TestIsolation.h).
            late_status = status
        remaining = left
    return results, late_status


def run_in_batch(program, test, log):
    """The test's result in its batch, run as CTest runs it."""
    batch = program.batch_of(test)
    if batch is None:
        return None
    done = subprocess.run(batch.command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", cwd=batch.properties.get("WORKING_DIRECTORY", os.getcwd()),
                          env=environment_of(program))
    log.write(done.stdout)
    result = None
    for line in done.stdout.splitlines():
        ended = test_batches.ENDED.search(line)
        if ended and ended.group(2) == test:
            result = ended.group(1)
        if line.startswith("[  CRASHED ] " + test + ":") or line.startswith("[  TIMEOUT ] " + test + ":"):
            result = "FAILED"
    return result


def read_batch_log(path):
    """{test: result} from a CTest log of the batches."""
    results = {}
    with open(path, errors="replace") as f:
        for line in f:
            ended = test_batches.ENDED.search(line)
            if ended and (ended.group(1) == "FAILED" or ended.group(2) not in results):
                results[ended.group(2)] = ended.group(1)
    return results


class Locks:
    def __init__(self, room_lock, room_programs):
        self.guard = threading.Lock()
        self.named = {}
        self.room_lock = room_lock
        self.room_programs = set(room_programs)

    def hold(self, program):
        name = program.first("RESOURCE_LOCK")
        lock = None
        if name:
            with self.guard:
                lock = self.named.setdefault(name, threading.Lock())
            lock.acquire()
        room = None
        if program.name in self.room_programs and self.room_lock:
            room = open(self.room_lock, "a")
            fcntl.flock(room, fcntl.LOCK_EX)
        return lock, room

    @staticmethod
    def release(held):
        lock, room = held
        if room:
            fcntl.flock(room, fcntl.LOCK_UN)
            room.close()
        if lock:
            lock.release()


def check(program, args, locks, batch_log):
    """The lines that report the program's differences."""
    log_path = os.path.join(args.logs, program.name + ".log")
    held = locks.hold(program)
    try:
        with open(log_path, "w", buffering=1) as log:
            tests = program.tests()
            whole, late_status = run_whole(program, tests, args.test_timeout, log)
            report = []
            if late_status:
                report.append(f"{program.name}: the program ended with status {late_status} after its tests passed")
            for test in tests:
                result = whole.get(test, "FAILED")
                if result == "FAILED":
                    log.write(f"\n=== {test} in its batch\n")
                    in_batch = run_in_batch(program, test, log)
                    if in_batch in ("OK", "SKIPPED"):
                        report.append(f"{program.name}: {test} passes in its batch and fails whole")
                    else:
                        report.append(f"{program.name}: {test} fails whole and in its batch")
                elif batch_log.get(test) == "FAILED":
                    report.append(f"{program.name}: {test} passes whole and failed in the batches' run")
    finally:
        Locks.release(held)
    return report, log_path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--program", nargs="*", help="the programs to run (default: all)")
    parser.add_argument("--label", help="only the programs whose batches carry this label")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--batch-log")
    parser.add_argument("--test-timeout", type=int, default=900)
    parser.add_argument("--logs", help="where each program's output goes (default: BUILD/whole_process)")
    parser.add_argument("--room-lock", default="/tmp/zovista-room-ports.lock",
                        help="the lock file the room programs hold while they run; empty for none")
    parser.add_argument("--room-programs", nargs="*", default=ROOM_PROGRAMS)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.logs = os.path.abspath(args.logs or os.path.join(args.build, "whole_process"))
    os.makedirs(args.logs, exist_ok=True)

    programs = read_programs(args.build)
    if args.program:
        wanted = set(args.program)
        missing = wanted - {p.name for p in programs}
        if missing:
            sys.exit("no CTest batches for " + ", ".join(sorted(missing)) + f" in {args.build}")
        programs = [p for p in programs if p.name in wanted]
    if args.label:
        programs = [p for p in programs if args.label in p.first("LABELS", "").split(";")]
    if not programs:
        sys.exit(f"no test programs to run in {args.build}")
    batch_log = read_batch_log(args.batch_log) if args.batch_log else {}

    locks = Locks(args.room_lock, args.room_programs)
    passed = failed = 0
    # The room programs take turns on the room-port lock: one worker of their own
    # runs them, so that they never hold the other programs' workers waiting.
    room = [p for p in programs if p.name in locks.room_programs and args.room_lock]
    others = [p for p in programs if p not in room]
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool, ThreadPoolExecutor(max_workers=1) as room_pool:
        futures = {pool.submit(check, p, args, locks, batch_log): p for p in others}
        futures.update({room_pool.submit(check, p, args, locks, batch_log): p for p in room})
        for future in as_completed(futures):
            program = futures[future]
            try:
                report, log_path = future.result()
            except OSError as error:
                report, log_path = [f"{program.name}: cannot run it: {error}"], "-"
            for line in report:
                print(line, flush=True)
            if report:
                failed += 1
                print(f"{program.name}: not every test passes whole (output in {log_path})", flush=True)
            else:
                passed += 1
                print(f"{program.name}: every test passes whole", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
