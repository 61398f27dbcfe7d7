#!/usr/bin/env python3
"""clang-tidy's static analyzer (the clang-analyzer-* checks) over every
translation unit of src/ and of heatsolver/ that the build compiles, as
compile_commands.json gives them; any finding, in a source or in a header of
those folders, fails.

The units are analysed side by side, one per processor. A unit whose inputs
are what they were at its last clean pass (the analyzer, the checks, the
command, the source and every header the build's dependency log lists for
its object) is not analysed again, so a second run costs only what changed.

    analyzer.py SOURCE_DIR BUILD_DIR [--sanitize]
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

CHECKS = "-*,clang-analyzer-*"


def skip_or_fail(why):
    # Under CI a check that cannot run must not pass unnoticed.
    if os.environ.get("CI"):
        print(f"FAIL: the analyzer did not run: {why}")
        sys.exit(1)
    print(f"SKIP: {why}")
    sys.exit(77)


def dependencies(build):
    """Object file -> the files it was compiled from, from ninja's log."""
    try:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                              check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(": #deps", 1)[0] if "(VALID)" in line else None
            if current:
                deps[current] = []
        elif current:
            deps[current].append(line.strip())
    return deps


def main():
    source, build = (os.path.realpath(p) for p in sys.argv[1:3])
    if "--sanitize" in sys.argv[3:]:
        print("SKIP: the analyzer runs in the release build's tests")
        sys.exit(77)
    tidy = shutil.which("clang-tidy-14") or shutil.which("clang-tidy")
    if not tidy:
        skip_or_fail("clang-tidy is not installed (tools/bootstrap.sh installs it)")
    try:
        with open(os.path.join(build, "compile_commands.json")) as f:
            commands = json.load(f)
    except OSError as e:
        skip_or_fail(f"no compile_commands.json in {build}: {e.strerror}")

    folders = [os.path.join(source, name) + os.sep for name in ("src", "heatsolver")]
    units = [c for c in commands if os.path.realpath(c["file"]).startswith(tuple(folders))]
    for folder in folders:
        if not any(os.path.realpath(c["file"]).startswith(folder) for c in units):
            print(f"FAIL: no translation unit of {folder} in {build}/compile_commands.json")
            sys.exit(1)
    header_filter = "^(" + "|".join(re.escape(folder) for folder in folders) + ")"

    version = subprocess.run([tidy, "--version"], capture_output=True, text=True).stdout
    deps = dependencies(build)
    digests = {}

    def digest(path):
        if path not in digests:
            h = hashlib.sha256()
            try:
                with open(path, "rb") as f:
                    h.update(f.read())
            except OSError:
                h.update(b"missing")
            digests[path] = h.hexdigest()
        return digests[path]

    def key(unit):
        arguments = shlex.split(unit["command"])
        inputs = deps.get(arguments[arguments.index("-o") + 1]) if "-o" in arguments else None
        if not inputs:
            return None  # nothing known of its headers: always analysed
        h = hashlib.sha256("\0".join([version, CHECKS, unit["directory"], unit["command"]]).encode())
        for path in inputs:
            h.update(f"\0{path}\0{digest(os.path.join(unit['directory'], path))}".encode())
        return h.hexdigest()

    clean = os.path.join(build, "analyzer-clean")
    os.makedirs(clean, exist_ok=True)
    pending = []
    for unit in units:
        k = key(unit)
        if k and os.path.exists(os.path.join(clean, k)):
            continue
        pending.append((unit, k))

    def analyse(item):
        unit, k = item
        run = subprocess.run([tidy, "-p", build, "--quiet", f"--checks={CHECKS}", "--warnings-as-errors=*",
                              f"--header-filter={header_filter}", unit["file"]],
                             capture_output=True, text=True)
        findings = "\n".join(line for line in (run.stdout + run.stderr).splitlines()
                             if line and not line.endswith("warnings generated.")
                             and not line.startswith("Suppressed "))
        ok = run.returncode == 0 and "warning:" not in findings and "error:" not in findings
        if ok and k:
            open(os.path.join(clean, k), "w").close()
        return unit["file"], ok, findings

    # Four at a time, as ctest counts it (PROCESSORS), beside the other tests.
    jobs = min(len(os.sched_getaffinity(0)), 4)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, ok, findings in pool.map(analyse, pending):
            if not ok:
                failed += 1
                print(f"FAIL: {os.path.relpath(file, source)}\n{findings}")
    print(f"analyzer: {len(units)} units of src/ and heatsolver/, {len(pending)} analysed ({jobs} at a time), "
          f"{len(units) - len(pending)} unchanged since their last clean pass; {failed} with findings")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
