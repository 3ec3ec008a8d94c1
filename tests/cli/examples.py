#!/usr/bin/env python3
"""Runs every prombin-cli example of the README, of docs/*.md and of the --help
texts as written, and checks it does what the text says.

How a page writes its examples (README.md and docs/*.md):

  - A ```sh block holds examples; a synopsis (`prombin-cli build [-t 4|8] ...`)
    goes in a ```text block, which is not run.
  - In a ```sh block, a line `prombin-cli ARGS` is run and must exit 0;
    `# exit N` at its end expects N, `|| true` any code. Any other `# comment`
    is the reader's. `> NAME` at the end puts its standard output in NAME.
  - `$ prombin-cli ARGS` is run the same way, and the lines after it, up to
    the next `$` line or the block's end, are exactly what it prints (standard
    output and error as a terminal shows them; only the error after `> NAME`).
  - A page gives files with `<!-- file: NAME -->` on the line before a fenced
    block (the block is the file), `$ cat NAME` and the lines after it,
    `cat > NAME <<'END'` ... `END`, or `printf 'TEXT' > NAME` (\\n, \\t, \\\\ and
    octal \\NNN escapes). Other lines of a ```sh block (`bash tools/run.sh`)
    are not run; nothing runs through a shell.
  - Each example runs in a fresh folder holding the files it names, except
    those it names only as outputs (after -o or >): the page's files (those
    given and those earlier examples of the page wrote), else tests/cli/examples/
    (a .BIN to split, dumps to merge), else a file of the sources
    (docs/decoder.jed). The files it writes become the page's.

In a --help text, lines `  prombin-cli ARGS` are examples as above, and an
indented block that starts with `CHIP` or `ADDRESS` is a description that
`logic` must read and build without a fault or a note. The help's other
indented blocks (the MICROCODE and vector summaries, a failure's sample line)
show a statement's form and are not whole files.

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
HEREDOC = re.compile(r"^cat\s*>\s*(\S+)\s*<<\s*'?(\w+)'?\s*$")
PRINTF = re.compile(r"^printf\s+'([^']*)'\s*>\s*(\S+)\s*$")
# A page's file is a plain name in the example's folder, never a path elsewhere.
PLAIN_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9._-]*$")


class Page:
    def __init__(self, name, source, fixtures, scratch, cli):
        self.name = name
        self.source = source
        self.fixtures = fixtures
        self.scratch = scratch
        self.cli = cli
        self.files = {}  # name -> bytes

    def give(self, name, content):
        if not PLAIN_NAME.match(name):
            raise ValueError(f"a page's file is a plain name, not {name!r}")
        self.files[name] = content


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


def text_of(lines):
    return ("\n".join(lines) + "\n").encode("utf-8")


def printf_text(format_text):
    """printf's format without arguments: its escapes, no conversions."""
    out = bytearray()
    i = 0
    while i < len(format_text):
        c = format_text[i]
        if c == "%":
            if format_text[i + 1:i + 2] != "%":
                raise ValueError(f"printf with a conversion: {format_text!r}")
            out += b"%"
            i += 2
        elif c == "\\" and i + 1 < len(format_text):
            octal = re.match(r"[0-7]{1,3}", format_text[i + 1:])
            if octal:
                out.append(int(octal.group(0), 8) & 0xFF)
                i += 1 + len(octal.group(0))
            else:
                out += {"n": b"\n", "t": b"\t", "r": b"\r", "\\": b"\\"}.get(
                    format_text[i + 1], ("\\" + format_text[i + 1]).encode())
                i += 2
        else:
            out += c.encode("utf-8")
            i += 1
    return bytes(out)


def outputs_of(args):
    """The files named only after -o (split's `-o table.bin` names its input too)."""
    names, others = set(), []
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


def source_file(page, word):
    """A file of the sources an example names by its path, e.g. docs/decoder.jed."""
    if os.path.isabs(word) or ".." in word.split("/") or "/" not in word:
        return None
    path = os.path.join(page.source, word)
    return path if os.path.isfile(path) else None


def bring(page, folder, args):
    outputs = outputs_of(args)
    for word in args:
        target = os.path.join(folder, word)
        if word in outputs or os.path.exists(target):
            continue
        if word in page.files:
            with open(target, "wb") as out:
                out.write(page.files[word])
        elif PLAIN_NAME.match(word) and os.path.isfile(os.path.join(page.fixtures, word)):
            shutil.copy(os.path.join(page.fixtures, word), target)
        elif source_file(page, word):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(source_file(page, word), target)


def files_in(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def wrong_exit(line, got, code, out):
    hint = ""
    if got == 2 and "[" in line:
        hint = "(a synopsis goes in a ```text block, which is not run)\n"
    return f"`{line.strip()}` exits {got}, not {code}:\n{out}{hint}"


def run_example(page, where, line, said, failures):
    """One prombin-cli line; said: the output the page states, or None."""
    exit_mark = EXIT_MARK.search(line)
    code = int(exit_mark.group(1)) if exit_mark else 0
    words = shlex.split(line, comments=True)
    if words[-2:] == ["||", "true"]:
        words, code = words[:-2], None
    redirect = None
    if len(words) >= 2 and words[-2] == ">":
        redirect, words = words[-1], words[:-2]
    if any(word in ("|", "||", "&&", ";", ">", "<", ">>") for word in words):
        failures.add(where, f"no shell runs an example: `{line}`")
        return
    args = words[1:]
    folder = tempfile.mkdtemp(dir=page.scratch)
    bring(page, folder, args)
    before = files_in(folder)
    done = subprocess.run([page.cli] + args, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE if redirect else subprocess.STDOUT, timeout=60)
    failures.runs += 1
    for name in sorted(files_in(folder) - before):
        if PLAIN_NAME.match(name):
            with open(os.path.join(folder, name), "rb") as written:
                page.files[name] = written.read()
    shown = (done.stderr if redirect else done.stdout).decode("utf-8", "replace")
    if redirect is not None:
        page.give(redirect, done.stdout)
    if code is not None and done.returncode != code:
        failures.add(where, wrong_exit(line, done.returncode, code, shown))
    elif said is not None and shown != ("\n".join(said) + "\n" if said else ""):
        failures.add(where, f"`{line}` prints\n{shown}instead of\n" + "\n".join(said) + "\n")


def check_page(page, path, failures):
    try:
        read_page(page, path, failures)
    except ValueError as fault:
        failures.add(page.name, str(fault))


def read_page(page, path, failures):
    for info, first, body, file_name in blocks(path):
        if file_name:
            page.give(file_name, text_of(body))
            continue
        if info != "sh":
            continue
        i = 0
        while i < len(body):
            where = f"{page.name}:{first + i}"
            line, said = body[i], None
            i += 1
            if line.startswith("$ "):
                line, said = line[2:], []
                while i < len(body) and not body[i].startswith("$ "):
                    said.append(body[i])
                    i += 1
                while said and not said[-1].strip():
                    said.pop()
            heredoc, printf = HEREDOC.match(line), PRINTF.match(line)
            words = line.split()
            if heredoc:
                end = next((j for j in range(i, len(body)) if body[j] == heredoc.group(2)), len(body))
                page.give(heredoc.group(1), text_of(body[i:end]))
                i = end + 1
            elif printf:
                page.give(printf.group(2), printf_text(printf.group(1)))
            elif said is not None and words[:1] == ["cat"] and len(words) == 2:
                if words[1] in page.files and page.files[words[1]] != text_of(said):
                    failures.add(where, f"{words[1]} does not hold what `cat` shows")
                page.give(words[1], text_of(said))
            elif words[:1] == ["prombin-cli"]:
                run_example(page, where, line, said, failures)
            elif said is not None:
                failures.add(where, f"only prombin-cli, cat and printf run in an example, not `{line}`")


def commands(cli):
    help_text = subprocess.run([cli, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()
    listed = help_text.split("\nComandos:\n", 1)[1]
    return [m.group(1) for m in re.finditer(r"^  ([a-z]+)\s", listed, re.M)]


def check_help(make_page, failures):
    cli = make_page("").cli
    for command in [None] + commands(cli):
        args = [command, "--help"] if command else ["--help"]
        text = subprocess.run([cli] + args, stdout=subprocess.PIPE, check=True).stdout.decode()
        where = "prombin-cli " + " ".join(args)
        lines = text.split("\n")
        i = 0
        while i < len(lines):
            line = lines[i]
            if line.startswith("  prombin-cli "):
                run_example(make_page(where), where, line[2:], None, failures)
            elif re.match(r"^  (CHIP|ADDRESS)\b", line):
                block = []
                while i < len(lines) and lines[i].startswith("  "):
                    block.append(lines[i][2:])
                    i += 1
                page = make_page(where)
                page.give("exemplo.pld", text_of(block))
                run_example(page, where, "prombin-cli logic exemplo.pld -o exemplo.bin",
                            [], failures)
                continue
            i += 1


def main():
    cli, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    fixtures = os.path.join(source, "tests", "cli", "examples")
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    failures = Failures()
    scratch = tempfile.mkdtemp(prefix="prombin-examples-")
    make_page = lambda name: Page(name, source, fixtures, scratch, cli)
    try:
        for path in pages:
            check_page(make_page(os.path.relpath(path, source)), path, failures)
        check_help(make_page, failures)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures.items:
        print(failure, file=sys.stderr)
    print(f"{failures.runs} examples run, {len(failures.items)} wrong")
    # A page that lost its examples is no pass.
    return 1 if failures.items or failures.runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
