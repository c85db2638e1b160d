#!/usr/bin/env python3
"""Plants hand-made faults one at a time and runs the whole test suite against each.

    tools/mutation/sweep.py MUTANTS.tsv [--build DIR] [--jobs N]

MUTANTS.tsv: one fault a line, tab-separated: a name, a file (from the checkout's root), the text
to find (exactly once in the file) and its replacement; "\\n" and "\\t" stand for a new line and a
tab, and lines starting with # are comments. Each fault is planted in the work tree, the build
folder (default build-mutants, configured on first use) is built and every CTest test run; then the
file is put back as it was, whatever happened. A fault is caught when the build or a test fails.
Prints a line a fault and a summary; slow (a build and the suite per fault), so not part of CI.
"""
import argparse
import pathlib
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
    parser = argparse.ArgumentParser()
    parser.add_argument("mutants")
    parser.add_argument("--build", default="build-mutants")
    parser.add_argument("--jobs", default="8")
    args = parser.parse_args()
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
                tested = run(["ctest", "--test-dir", str(build), "-j", args.jobs], ROOT)
                failed = failing_tests(tested.stdout)
                if tested.returncode != 0:
                    verdict, detail = "caught", ", ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")
                else:
                    verdict, detail = "SURVIVED", ""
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
