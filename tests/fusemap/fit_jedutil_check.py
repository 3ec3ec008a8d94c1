#!/usr/bin/env python3
"""Small designs fitted by `prombin-cli jed`, read back by MAME's jedutil: its
equations evaluated here at every input (and every present state) must equal
the design's own equations, evaluated here too. Also PROM images fitted into
a GAL16V8 and a GAL22V10 (every address equal to the image), one that cannot
fit, and .jed -> equations -> jed giving the same function.

usage: fit_jedutil_check.py PROMBIN-CLI WORKDIR   (exit 77 when jedutil is missing)
"""
import itertools
import os
import random
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jedutil_check import CASES, jed_text, jedutil_view, make_map, parse_sum, statements  # noqa: E402


class Kind:  # what jed_name_level of jedutil_check needs
    def __init__(self, device):
        self.kind = "v10" if device == "GAL22V10" else "v8"
        self.jedutil = device


# name, device, mode expected, GALasm source (pins in rows), registered names
DESIGNS = [
    ("decoder", "GAL16V8", "simples", """GAL16V8
DECODER
A    B    C    D    E    F    G    H    I   GND
NC   NC   NC   NC   NC   NC   Z    Y    X   VCC
X = A * B + C
Y = /A * D + E * F * /G
/Z = A * B * C * D
"""),
    ("tristate", "GAL16V8", "complexo", """GAL16V8
TRIST
A    B    C    D    E    OE1  G    H    I   GND
NC   NC   NC   NC   IN15 NC   NC   Y    X   VCC
X = A * /B + IN15 * C
X.E = OE1
Y = D + E
"""),
    ("counter", "GAL16V8", "registrado", """GAL16V8
COUNT
CLK  EN   B    C    D    E    F    G    H   GND
/OE  NC   NC   NC   Z    NC   NC   Q1   Q0  VCC
Q0.R = /Q0 * EN + Q0 * /EN
Q1.R = Q1 * /EN + Q1 * /Q0 + /Q1 * Q0 * EN
Z = Q0 * Q1 * B
Z.E = C
"""),
    ("wide20", "GAL20V8", "simples", """GAL20V8
WIDE
A  B  C  D  E  F  G  H  I  J  K  GND
NC NC NC NC NC NC NC NC Y  X  NC VCC
X = A * B * C * D * E * F * G * H * I * J * K
Y = /A + /K
"""),
    ("tri20", "GAL20V8", "complexo", """GAL20V8
TRI
A  B  C  D  E  F  G  H  I  J  K  GND
NC NC NC NC NC NC NC NC Y  X  NC VCC
X = A * B + /C
X.E = D * /E
Y = F $ G
"""),
    ("reg20", "GAL20V8", "registrado", """GAL20V8
REG
CLK A  B  C  D  E  F  G  H  I  J  GND
/OE NC NC NC NC NC NC NC Q1 Q0 NC VCC
Q0.R = A * /Q0 + B
Q1.R = Q0 $ Q1
"""),
    # Y holds X's six terms and three more: nine, unless it reads X's pin
    ("shared", "GAL16V8", "complexo", """GAL16V8
SHARE
A B C D E F G H I GND
NC NC NC NC NC NC X Y NC VCC
X = A*B*/C + /A*B*C + A*/B*C + /A*/B*/C*D + E*F*/G + /E*F*G
Y = A*B*/C + /A*B*C + A*/B*C + /A*/B*/C*D + E*F*/G + /E*F*G + H*I + /H*/I*A + G*H*/I*/A*/E
"""),
    # five-input parity: 16 terms in either polarity, so only pins 18 and 19 hold it
    ("parity22", "GAL22V10", "22V10", """GAL22V10
PAR
CLK A  B  C  D  E  F  G  H  I  J  GND
K   NC NC NC NC P  NC NC NC NC NC VCC
P = A $ B $ C $ D $ E
"""),
    ("reg22", "GAL22V10", "22V10", """GAL22V10
REG
CLK A  B  C  D  E  F  G  H  I  J  GND
K   Q0 Q1 NC NC NC NC NC NC NC Z  VCC
Q0.R = /Q0 * A + Q0 * /A
/Q1.R = Q0 * Q1 + B
Z = A * B + /C
Z.E = D
"""),
    ("ten22", "GAL22V10", "22V10", """GAL22V10
TEN
A  B  C  D  E  F  G  H  I  J  K  GND
L  O0 O1 O2 O3 O4 O5 O6 O7 O8 O9 VCC
O0 = A * B
O1 = A + B
O2 = C * /D
O3 = /C * D + E
O4 = F
O5 = /G
O6 = H * I * J
O7 = K + L
O8 = A * /L
O9 = B $ C
"""),
]


PARSED = {}


def terms_of(text):
    if text not in PARSED:
        PARSED[text] = parse_sum(text)
    return PARSED[text]


def eval_expr(text, levels):
    """A design's right side: '+' of '*' of [/]name, '$' between two names, GND/VCC."""
    text = text.strip()
    if text == "GND":
        return False
    if text == "VCC":
        return True
    if "$" in text:
        value = False
        for part in text.split("$"):
            value ^= eval_expr(part, levels)
        return value
    return any(all(levels[n] != neg for n, neg in t) for t in terms_of(text))


def design(source):
    lines = [l for l in source.splitlines()]
    pins = (lines[2] + " " + lines[3]).split()
    names = {}
    for i, n in enumerate(pins):
        names[n.lstrip("/")] = i + 1
    eqs = {}
    for left, right in statements("\n".join(lines[4:]), 0):
        eqs[left] = right
    return names, eqs


def note_pins(jed):
    m = re.search(r"NOTE PINS ([^*]*)\*", jed)
    return {n: int(p) for n, p in re.findall(r"(\S+):(\d+)", m.group(1))} if m else {}


def lf_copy(path, dest):
    """jedutil wants LF and a right transmission checksum: the LF text's own."""
    data = open(path, "rb").read().replace(b"\r\n", b"\n")
    etx = data.index(b"\x03")
    total = sum(c & 0x7F for c in data[:etx + 1]) & 0xFFFF
    with open(dest, "wb") as fh:
        fh.write(data[:etx + 1] + b"%04X\n" % total)


def their_equations(device, path):
    high, eqs = jedutil_view(Kind(device), path)
    return high, eqs


THEIRS = {}


def their_terms(device, right, high):
    """jedutil's sum as terms of (pin, negated) in pin levels (a 22V10's rfN is /Q)."""
    key = (device, right, tuple(sorted(high.items())))
    if key not in THEIRS:
        terms = []
        for t in parse_sum(right):
            lits = []
            for n, neg in t:
                m = re.fullmatch(r"(i|o|rf)(\d+)", n)
                pin = int(m.group(2))
                flip = m.group(1) == "rf" and device == "GAL22V10" and high.get(pin, False)
                lits.append((pin, neg != flip))
            terms.append(lits)
        THEIRS[key] = terms
    return THEIRS[key]


def their_value(device, right, levels, high):
    right = right.strip()
    if right == "vcc":
        return True
    if right == "":
        return False
    return any(all(levels[p] != neg for p, neg in t) for t in their_terms(device, right, high))


def run(cli, args):
    return subprocess.run([cli] + args, capture_output=True, text=True)


def fresh(path):
    if os.path.exists(path):
        os.remove(path)
    return path


def check_design(cli, work, name, device, mode, source):
    src = os.path.join(work, name + ".pld")
    with open(src, "w") as fh:
        fh.write(source)
    out = fresh(os.path.join(work, name + ".out.jed"))
    r = run(cli, ["jed", src, "--part", device, "-o", out, "--info"])
    if r.returncode != 0:
        return [name + ": jed failed: " + r.stderr]
    faults = []
    if ("modo " + mode if mode != "22V10" else device) not in r.stderr:
        faults.append(name + ": not in mode " + mode + ": " + r.stderr)
    lf = os.path.join(work, name + ".jed")
    lf_copy(out, lf)
    pins_of = note_pins(open(out).read())
    names, eqs = design(source)
    for n, p in names.items():
        if n in pins_of and pins_of[n] != p:
            faults.append("%s: %s on pin %d, the source says %d" % (name, n, pins_of[n], p))
    high, theirs = their_equations(device, lf)
    outputs = {}
    for left, right in eqs.items():
        base = left.lstrip("/").split(".")[0]
        ext = left.split(".")[1] if "." in left else ""
        outputs.setdefault(base, {})[ext] = (left.startswith("/"), right)
    used = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", " ".join(eqs.values())))
    inputs = sorted(n for n in names if n not in outputs and n in used)
    registered = sorted(n for n, e in outputs.items() if "R" in e)
    compared = 0
    for values in itertools.product([False, True], repeat=len(inputs) + len(registered)):
        levels = dict(zip(inputs + registered, values))
        pin_levels = {names[n]: v for n, v in levels.items()}
        comb = {}
        for out_name, e in outputs.items():
            if "R" in e or "" not in e:
                continue
            neg, right = e[""]
            comb[out_name] = eval_expr(right, levels) != neg
        pin_levels.update({names[n]: v for n, v in comb.items()})  # an output another reads
        for out_name, e in outputs.items():
            pin = names[out_name]
            for ext, (neg, right) in e.items():
                want = eval_expr(right, {**levels, **comb}) != neg
                kind = "rf" if "R" in e else "o"
                key = ("%s%d" % (kind, pin)) + (".oe" if ext == "E" else "")
                found = [k for k in theirs if k.lstrip("/") == key]
                if not found:
                    if ext == "E" or want:
                        faults.append("%s: jedutil shows no %s" % (name, key))
                        return faults
                    continue
                k = found[0]
                rhs = theirs[k][1] if isinstance(theirs[k], tuple) else theirs[k]
                got = their_value(device, rhs, pin_levels, high) != k.startswith("/")
                compared += 1
                if got != want:
                    faults.append("%s: %s at %r: jedutil's equations give %d, the design %d"
                                  % (name, left_of(out_name, ext), levels, got, want))
                    return faults
    if compared == 0:
        faults.append(name + ": nothing compared")
    # Our reader gives back the same fuses: equations of the .jed read back by jed to the same function.
    again_src = os.path.join(work, name + ".again.pld")
    r = run(cli, ["equations", out, "--style", "galasm"])
    if r.returncode != 0:
        return faults + [name + ": equations failed: " + r.stderr]
    with open(again_src, "w") as fh:
        fh.write(r.stdout)
    again = fresh(os.path.join(work, name + ".again.out.jed"))
    r = run(cli, ["jed", again_src, "--part", device, "-o", again])
    if r.returncode != 0:
        return faults + [name + ": jed of its equations failed: " + r.stderr]
    if fuse_lines(again) != fuse_lines(out):
        faults.append(name + ": .jed -> equations -> jed gives other fuses")
    return faults


def left_of(name, ext):
    return name + ("." + ext if ext else "")


def fuse_lines(path):
    return [l for l in open(path).read().splitlines() if l.startswith("L") or l.startswith("C")]


def check_image(cli, work, name, device, image, inputs):
    path = os.path.join(work, name + ".bin")
    with open(path, "wb") as fh:
        fh.write(bytes(image))
    out = fresh(os.path.join(work, name + ".out.jed"))
    r = run(cli, ["jed", path, "--part", device, "-o", out])
    if r.returncode != 0:
        return [name + ": jed failed: " + r.stderr]
    lf = os.path.join(work, name + ".jed")
    lf_copy(out, lf)
    pins_of = note_pins(open(out).read())
    high, theirs = their_equations(device, lf)
    for a in range(len(image)):
        levels = {pins_of["A%d" % i]: (a >> i) & 1 == 1 for i in range(inputs) if "A%d" % i in pins_of}
        word = 0
        for b in range(8):
            pin = pins_of.get("D%d" % b)
            found = [k for k in theirs if k.lstrip("/") == "o%d" % pin]
            if not found:
                return ["%s: D%d has no equation" % (name, b)]
            k = found[0]
            if their_value(device, theirs[k], levels, high) != k.startswith("/"):
                word |= 1 << b
        if word != image[a]:
            return ["%s: address %03X: jedutil's equations give %02X, the image %02X" % (name, a, word, image[a])]
    return []


def decoder(a, lines):
    """A memory map's chip selects, active low, and a few strobes."""
    top = a >> (lines - 4)
    d = 0xFF
    if top < 8:
        d &= ~0x01  # ROM in the lower half
    if top in (8, 9):
        d &= ~0x02
    if top == 0xA:
        d &= ~0x04
    if top == 0xF and (a & 0xF) == 0:
        d &= ~0x08
    if (a & 3) == 3:
        d &= ~0x10
    if top >= 0xC and a & 1:
        d &= ~0x20
    if top == 0xB or top == 0xD:
        d &= ~0x40
    if a & (1 << (lines - 1)) and not a & 2:
        d &= ~0x80
    return d


def check_pal(cli, work, case, seed):
    """A PAL's map through jed: jedutil reads the GAL's equations as it read the PAL's."""
    f, _ = make_map(case, random.Random(seed), combinational=False)
    pal = os.path.join(work, "%s-%d.jed" % (case.name, seed))
    with open(pal, "w", newline="\n") as fh:
        fh.write(jed_text(case, f))
    out = fresh(os.path.join(work, "%s-%d.gal.out.jed" % (case.name, seed)))
    r = run(cli, ["jed", pal, "--from-part", case.name, "-o", out])
    if r.returncode != 0:
        return ["%s: jed failed: %s" % (case.name, r.stderr)]
    gal = "GAL16V8" if case.cols == 32 else "GAL20V8"
    lf = os.path.join(work, "%s-%d.gal.jed" % (case.name, seed))
    lf_copy(out, lf)
    _, theirs_pal = their_equations(case.name, pal)
    _, theirs_gal = their_equations(gal, lf)
    faults = []
    for left, right in theirs_pal.items():
        if theirs_gal.get(left) != right:
            faults.append("%s: %s: as PAL %r, as GAL %r" % (case.name, left, right, theirs_gal.get(left)))
    if not theirs_pal:
        faults.append(case.name + ": no equations")
    return faults


def main():
    cli, work = sys.argv[1], sys.argv[2]
    if shutil.which("jedutil") is None:
        print("jedutil missing (Debian mame-tools): skipped")
        return 77
    os.makedirs(work, exist_ok=True)
    faults = []
    for name, device, mode, source in DESIGNS:
        faults += check_design(cli, work, name, device, mode, source)
    faults += check_image(cli, work, "decoder16v8", "GAL16V8", [decoder(a, 8) for a in range(256)], 8)
    faults += check_image(cli, work, "decoder22v10", "GAL22V10", [decoder(a, 12) for a in range(4096)], 12)
    pals = [c for c in CASES if c.kind == "pal"]
    for seed, case in enumerate(pals):
        faults += check_pal(cli, work, case, seed)
    rng = random.Random(7)
    path = os.path.join(work, "random.bin")
    with open(path, "wb") as fh:
        fh.write(bytes(rng.randrange(256) for _ in range(256)))
    out = fresh(os.path.join(work, "random.out.jed"))
    r = run(cli, ["jed", path, "--part", "GAL16V8", "-o", out])
    if r.returncode != 6 or os.path.exists(out) or not re.search(r"D\d: \d+ termos, o GAL16V8 no modo simples tem até 8 por pino", r.stderr):
        faults.append("random image: expected a 'does not fit' with its numbers, got %d: %s" % (r.returncode, r.stderr))
    print("%d designs, 2 images and %d PAL maps compared with jedutil's equations" % (len(DESIGNS), len(pals)))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
