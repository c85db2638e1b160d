#!/usr/bin/env python3
"""Plants hand-made faults one at a time and runs the whole test suite against each.

    tools/mutation/sweep.py MUTANTS.tsv [--build DIR] [--jobs N] [--command CMD [--no-ctest]]

MUTANTS.tsv: one fault a line, tab-separated: a name, a file (from the checkout's root), the text
to find (exactly once in the file) and its replacement; "\\n" and "\\t" stand for a new line and a
tab, and lines starting with # are comments. Each fault is planted in the work tree, the build
folder (default build-mutants, configured on first use) is built and every CTest test run; then the
file is put back as it was, whatever happened. A fault is caught when the build or a test fails.
--command: a shell command run from the checkout's root after CTest (or instead of it, with
--no-ctest), for tests CTest does not run: a fault is also caught when it fails or outlasts
--command-timeout. The web backend's, for instance:
    --command 'make web-test BUILD_DIR=build-mutants WEB_BUILD_DIR=build-web-mutants JOBS=6'
Prints a line a fault and a summary; slow (a build and the suite per fault), so not part of CI.
"""
import argparse
import os
import pathlib
import re
import signal
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t")


def read_mutants(path):
    mutants = []
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 4:
            sys.exit(f"{path}:{number}: want 4 tab-separated fields, got {len(fields)}")
        name, file, find, replace = fields
        mutants.append((name, file, unescape(find), unescape(replace)))
    return mutants


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def run_command(command, timeout):
    """The shell command's exit code and output; None for the code when it ran out of time. It runs
    in a session of its own, so that a browser or a server it started goes with it."""
    process = subprocess.Popen(command, shell=True, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output


def failing_node_tests(output):
    """The tests node --test reports as failed in its TAP ("not ok 3 - name"), leaves only: a
    group's own line comes after its tests', less indented."""
    names = []
    last_indent = -1
    for line in output.splitlines():
        failed = re.match(r"(\s*)not ok \d+ - (.*?)(?: # .*)?$", line)
        if not failed:
            continue
        indent = len(failed.group(1))
        if indent >= last_indent and failed.group(2) not in names:
            names.append(failed.group(2))
        last_indent = indent
    return names


def listed(names):
    return ", ".join(names[:3]) + (" ..." if len(names) > 3 else "")


def failing_tests(output):
    """The names CTest lists under "The following tests FAILED:"."""
    names = []
    listing = False
    for line in output.splitlines():
        if line.startswith("The following tests FAILED:"):
            listing = True
            continue
        if listing and " - " in line:
            names.append(line.split(" - ", 1)[1].rsplit(" (", 1)[0])
        elif listing and line.strip() and not line.startswith("\t") and not line.startswith(" "):
            listing = False
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mutants")
    parser.add_argument("--build", default="build-mutants")
    parser.add_argument("--jobs", default="8")
    parser.add_argument("--command", help="a shell command that also judges each fault")
    parser.add_argument("--no-ctest", action="store_true", help="judge by --command alone")
    parser.add_argument("--command-timeout", type=float, default=1800, help="seconds (default 1800)")
    args = parser.parse_args()
    if args.no_ctest and not args.command:
        parser.error("--no-ctest needs --command")
    build = ROOT / args.build
    if not (build / "build.ninja").exists():
        configured = run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja"], ROOT)
        if configured.returncode != 0:
            sys.exit(configured.stdout)
    mutants = read_mutants(args.mutants)
    for name, file, find, _ in mutants:
        text = (ROOT / file).read_text()
        if text.count(find) != 1:
            sys.exit(f"{name}: the text to find occurs {text.count(find)} times in {file}")
    survivors = []
    for name, file, find, replace in mutants:
        path = ROOT / file
        original = path.read_text()
        try:
            path.write_text(original.replace(find, replace))
            built = run(["cmake", "--build", str(build), "-j", args.jobs], ROOT)
            if built.returncode != 0:
                verdict, detail = "caught", "by the build"
            else:
                verdict, detail = "SURVIVED", ""
                if not args.no_ctest:
                    tested = run(["ctest", "--test-dir", str(build), "-j", args.jobs], ROOT)
                    if tested.returncode != 0:
                        verdict, detail = "caught", listed(failing_tests(tested.stdout))
                if verdict == "SURVIVED" and args.command:
                    code, output = run_command(args.command, args.command_timeout)
                    if code is None:
                        verdict, detail = "caught", f"the command ran out of its {args.command_timeout:g} s"
                    elif code != 0:
                        failed = failing_node_tests(output)
                        verdict, detail = "caught", "the command: " + (listed(failed) if failed else f"exit {code}")
        finally:
            path.write_text(original)
        if verdict == "SURVIVED":
            survivors.append(name)
        print(f"{verdict:8} {name}: {detail}", flush=True)
    run(["cmake", "--build", str(build), "-j", args.jobs], ROOT)
    print(f"\n{len(mutants)} planted, {len(mutants) - len(survivors)} caught, {len(survivors)} survived"
          + (": " + ", ".join(survivors) if survivors else ""))


if __name__ == "__main__":
    main()
