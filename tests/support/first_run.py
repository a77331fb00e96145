"""A Python script run the way a new user runs it for the first time.

The child gets a home folder that holds nothing yet, a working folder of its own
outside the build tree, an environment made from what a login gives (PATH, HOME,
the display, the language, a private runtime folder) and the engine's module
through PYTHONPATH alone. What is passed on from the test's environment changes
no behaviour of the engine: the display, the sanitizers' options and preload, and
the GL driver's shader cache and thread count.
"""

import os
import shutil
import subprocess
import tempfile

PYTHON = "/usr/bin/python3"
PASSED_ON = ("DISPLAY", "XAUTHORITY", "LANG", "LC_ALL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS",
             "LSAN_OPTIONS", "MESA_SHADER_CACHE_DIR", "LP_NUM_THREADS", "LD_PRELOAD")


def module_folder():
    """The folder of the engine's module that this test imports."""
    import pyzovista
    return os.path.dirname(os.path.abspath(pyzovista.__file__))


class FirstRun:
    """A fresh home, working folder and runtime folder, removed by close()."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zv-firstrun-")
        self.home = os.path.join(self.folder, "home")
        self.work = os.path.join(self.folder, "work")
        self.run_folder = os.path.join(self.folder, "run")
        for path in (self.home, self.work, self.run_folder):
            os.makedirs(path)
        os.chmod(self.run_folder, 0o700)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def environment(self, extra=None):
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home, "XDG_RUNTIME_DIR": self.run_folder,
               "PYTHONPATH": module_folder()}
        for name in PASSED_ON:
            if name in os.environ:
                env[name] = os.environ[name]
        for name, value in (extra or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def start(self, script, *args, env=None, name="script.py"):
        """Writes the script into the working folder and starts it; a Popen with text pipes."""
        path = os.path.join(self.work, name)
        with open(path, "w") as file:
            file.write(script)
        return subprocess.Popen([PYTHON, path, *map(str, args)], cwd=self.work, env=self.environment(env),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, start_new_session=True)

    def run(self, script, *args, env=None, timeout=120):
        """Runs the script to its end; a CompletedProcess (returncode None when it was killed at the timeout)."""
        process = self.start(script, *args, env=env)
        try:
            out, err = process.communicate(timeout=timeout)
            return subprocess.CompletedProcess(process.args, process.returncode, out, err)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            out, err = process.communicate()
            return subprocess.CompletedProcess(process.args, None, out, err)
