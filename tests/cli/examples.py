#!/usr/bin/env python3
"""Runs every prombin-cli example of the README, of docs/*.md and of the --help
texts as written, and checks it does what the text says.

How a page writes its examples (in README.md and docs/*.md):

  - A ```sh block holds examples; a synopsis (`prombin-cli build [-t 4|8] ...`)
    goes in a ```text block, which is not run.
  - In a ```sh block, a line `$ prombin-cli ARGS` is run and the lines after it,
    up to the next `$` line or the block's end, are exactly what it prints
    (standard output and error, as a terminal shows them). `$ cat NAME` and
    the lines after it give the file NAME. These runs share one folder per
    page, in page order, so a later one reads what an earlier one wrote.
  - A line `prombin-cli ARGS` (no `$`) is an example on its own: it runs in a
    fresh folder holding the page's files, and only its exit code is checked.
  - Either kind expects exit 0; `# exit N` at the line's end expects N. Any
    other `# comment` after the command is the reader's, and other lines of a
    ```sh block (`bash tools/run.sh`, `# ...` lines) are not run.
  - `<!-- file: NAME -->` on the line before a fenced block makes that block
    the file NAME, for the page's examples.
  - Nothing runs through a shell: no pipes, no redirections; a file's name
    is a plain name in the example's folder.
  - A file an example names and the page does not give comes from
    tests/cli/examples/ (a .BIN to split, dumps to merge); files named after
    -o (and nowhere else on the line) are outputs and never come from there.

In a --help text, lines `  prombin-cli ARGS` are examples on their own as
above, and an indented block that starts with `CHIP` or `ADDRESS` is a
description that `logic` must read and build without a fault. The other
indented blocks of the help (the MICROCODE and vector summaries, a failure's
sample line) show the form of a statement and are not whole files.

Usage: examples.py PROMBIN_CLI SOURCE_DIR
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
FILE_MARK = re.compile(r"^<!--\s*file:\s*(\S+)\s*-->\s*$")
EXIT_MARK = re.compile(r"#\s*exit\s+(\d+)\s*$")
# A page names files in the example's own folder, never a path elsewhere.
PLAIN_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9._-]*$")


class Failures:
    def __init__(self):
        self.items = []
        self.runs = 0

    def add(self, where, what):
        self.items.append(f"{where}: {what}")


def blocks(path):
    """The fenced blocks of a Markdown page: (info, first line number, lines, file name)."""
    with open(path, encoding="utf-8") as page:
        lines = page.read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, info = opening.group(1), opening.group(2)
        before = next((lines[j] for j in range(i - 1, -1, -1) if lines[j].strip()), "")
        mark = FILE_MARK.match(before.strip())
        body = []
        i += 1
        while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        found.append((info, i - len(body) + 1, body, mark.group(1) if mark else None))
        i += 1
    return found


def command_of(line):
    """The arguments after prombin-cli and the exit code the line expects."""
    code = 0
    exit_mark = EXIT_MARK.search(line)
    if exit_mark:
        code = int(exit_mark.group(1))
    words = shlex.split(line, comments=True)
    return words[1:], code


def outputs_of(args):
    """The files named only after -o (split's `-o table.bin` names its input too)."""
    names = set()
    others = []
    after_o = False
    for word in args:
        if after_o:
            names.add(word)
        elif word.startswith("--output="):
            names.add(word[len("--output="):])
        elif word not in ("-o", "--output"):
            others.append(word)
        after_o = word in ("-o", "--output")
    return names - set(others)


def bring_fixtures(folder, args, fixtures):
    outputs = outputs_of(args)
    for word in args:
        if not PLAIN_NAME.match(word) or word in outputs or os.path.exists(os.path.join(folder, word)):
            continue
        source = os.path.join(fixtures, word)
        if os.path.isfile(source):
            shutil.copy(source, os.path.join(folder, word))


def run(cli, folder, args, fixtures):
    bring_fixtures(folder, args, fixtures)
    done = subprocess.run([cli] + args, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def write_file(folder, name, lines):
    if not PLAIN_NAME.match(name):
        raise ValueError(f"a page's file is a plain name, not {name!r}")
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def fresh_copy(files, scratch):
    folder = tempfile.mkdtemp(dir=scratch)
    for name, lines in files.items():
        write_file(folder, name, lines)
    return folder


def wrong_exit(line, got, code, out):
    hint = ""
    if got == 2 and "[" in line:
        hint = "(a synopsis goes in a ```text block, which is not run)\n"
    return f"`{line.strip()}` exits {got}, not {code}:\n{out}{hint}"


def check_alone(cli, where, line, files, scratch, fixtures, failures):
    args, code = command_of(line)
    folder = fresh_copy(files, scratch)
    got, out = run(cli, folder, args, fixtures)
    failures.runs += 1
    if got != code:
        failures.add(where, wrong_exit(line, got, code, out))


def check_page(cli, path, scratch, fixtures, failures):
    name = os.path.relpath(path)
    files = {}        # the page's files, for the examples on their own
    session = tempfile.mkdtemp(dir=scratch)
    for info, first, body, file_name in blocks(path):
        if file_name:
            files[file_name] = body
            write_file(session, file_name, body)
            continue
        if info != "sh":
            continue
        i = 0
        while i < len(body):
            line = body[i]
            where = f"{name}:{first + i}"
            if line.startswith("prombin-cli "):
                check_alone(cli, where, line, files, scratch, fixtures, failures)
                i += 1
                continue
            if not line.startswith("$ "):
                i += 1
                continue
            said = []
            j = i + 1
            while j < len(body) and not body[j].startswith("$ "):
                said.append(body[j])
                j += 1
            while said and not said[-1].strip():
                said.pop()
            words = shlex.split(line[2:], comments=True)
            if words[:1] == ["cat"] and len(words) == 2 and not PLAIN_NAME.match(words[1]):
                failures.add(where, f"`cat` shows a plain name's file, not {words[1]}")
            elif words[:1] == ["cat"] and len(words) == 2:
                files[words[1]] = said
                target = os.path.join(session, words[1])
                if os.path.exists(target):
                    with open(target, encoding="utf-8") as present:
                        if present.read() != "\n".join(said) + "\n":
                            failures.add(where, f"{words[1]} does not hold what `cat` shows")
                else:
                    write_file(session, words[1], said)
            elif words[:1] == ["prombin-cli"]:
                args, code = command_of(line[2:])
                got, out = run(cli, session, args, fixtures)
                failures.runs += 1
                expected = "\n".join(said) + ("\n" if said else "")
                if got != code:
                    failures.add(where, wrong_exit(line[2:], got, code, out))
                elif out != expected:
                    failures.add(where, f"`{line[2:]}` prints\n{out}instead of\n{expected}")
            else:
                failures.add(where, f"only prombin-cli and cat run in an example, not `{line}`")
            i = j


def commands(cli):
    help_text = subprocess.run([cli, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()
    listed = help_text.split("\nComandos:\n", 1)[1]
    return [m.group(1) for m in re.finditer(r"^  ([a-z]+)\s", listed, re.M)]


def check_help(cli, scratch, fixtures, failures):
    for command in [None] + commands(cli):
        args = [command, "--help"] if command else ["--help"]
        text = subprocess.run([cli] + args, stdout=subprocess.PIPE, check=True).stdout.decode()
        where = "prombin-cli " + " ".join(args)
        lines = text.split("\n")
        i = 0
        while i < len(lines):
            line = lines[i]
            if line.startswith("  prombin-cli "):
                check_alone(cli, where, line[2:], {}, scratch, fixtures, failures)
            elif re.match(r"^  (CHIP|ADDRESS)\b", line):
                block = []
                while i < len(lines) and lines[i].startswith("  "):
                    block.append(lines[i][2:])
                    i += 1
                folder = fresh_copy({"exemplo.pld": block}, scratch)
                got, out = run(cli, folder, ["logic", "exemplo.pld", "-o", "exemplo.bin"], fixtures)
                failures.runs += 1
                if got != 0 or "nota:" in out:
                    failures.add(where, f"its description gives exit {got}:\n{out}")
                continue
            i += 1


def main():
    cli, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    fixtures = os.path.join(source, "tests", "cli", "examples")
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    failures = Failures()
    scratch = tempfile.mkdtemp(prefix="prombin-examples-")
    try:
        os.chdir(source)
        for page in pages:
            check_page(cli, page, scratch, fixtures, failures)
        check_help(cli, scratch, fixtures, failures)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures.items:
        print(failure, file=sys.stderr)
    print(f"{failures.runs} examples run, {len(failures.items)} wrong")
    # A page that lost its examples is no pass.
    return 1 if failures.items or failures.runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
