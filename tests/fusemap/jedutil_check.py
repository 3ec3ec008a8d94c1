#!/usr/bin/env python3
"""Random fuse maps of every device and mode, read by MAME's jedutil and by
prombin-cli: the equations jedutil prints must be the ones prombin-cli writes,
and evaluated at every input they must give prombin-cli's image.

The layouts below are written from the facts file's tables (pin -> column,
rows per output, architecture fuses), not from prombin's code.

usage: jedutil_check.py PROMBIN-CLI WORKDIR [SEEDS]   (exit 77 when jedutil is missing)
"""
import os
import random
import re
import shutil
import subprocess
import sys

# Pin -> true column; complement = column + 1.
C16_SIMPLE = {1: 2, 2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 11: 30, 12: 26, 13: 22, 14: 18, 17: 14, 18: 10, 19: 6}
C16_COMPLEX = {1: 2, 2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 11: 30, 13: 26, 14: 22, 15: 18, 16: 14, 17: 10, 18: 6}
C16_REG = {2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 12: 30, 13: 26, 14: 22, 15: 18, 16: 14, 17: 10, 18: 6, 19: 2}
C20_SIMPLE = {1: 2, 2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 10: 32, 11: 36, 13: 38, 14: 34, 15: 30, 16: 26, 17: 22, 20: 18, 21: 14, 22: 10, 23: 6}
C20_COMPLEX = {1: 2, 2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 10: 32, 11: 36, 13: 38, 14: 34, 16: 30, 17: 26, 18: 22, 19: 18, 20: 14, 21: 10, 23: 6}
C20_REG = {2: 0, 3: 4, 4: 8, 5: 12, 6: 16, 7: 20, 8: 24, 9: 28, 10: 32, 11: 36, 14: 38, 15: 34, 16: 30, 17: 26, 18: 22, 19: 18, 20: 14, 21: 10, 22: 6, 23: 2}
C22V10 = {1: 0, 2: 4, 3: 8, 4: 12, 5: 16, 6: 20, 7: 24, 8: 28, 9: 32, 10: 36, 11: 40, 13: 42, 14: 38, 15: 34, 16: 30, 17: 26, 18: 22, 19: 18, 20: 14, 21: 10, 22: 6, 23: 2}
# 22V10: pin -> (OE row, first term row, last term row)
R22V10 = {23: (1, 2, 9), 22: (10, 11, 20), 21: (21, 22, 33), 20: (34, 35, 48), 19: (49, 50, 65),
          18: (66, 67, 82), 17: (83, 84, 97), 16: (98, 99, 110), 15: (111, 112, 121), 14: (122, 123, 130)}


class Case:
    def __init__(self, name, jedutil, cols, fuses, columns, last_pin, kind, registered=()):
        self.name, self.jedutil, self.cols, self.qf = name, jedutil, cols, fuses
        self.columns, self.last_pin, self.kind, self.registered = columns, last_pin, kind, set(registered)


CASES = [
    Case("PAL16L8", "PAL16L8", 32, 2048, C16_COMPLEX, 19, "pal"),
    Case("PAL16R4", "PAL16R4", 32, 2048, C16_REG, 19, "pal", range(14, 18)),
    Case("PAL16R6", "PAL16R6", 32, 2048, C16_REG, 19, "pal", range(13, 19)),
    Case("PAL16R8", "PAL16R8", 32, 2048, C16_REG, 19, "pal", range(12, 20)),
    Case("PAL20L8", "PAL20L8", 40, 2560, C20_COMPLEX, 22, "pal"),
    Case("PAL20R4", "PAL20R4", 40, 2560, C20_REG, 22, "pal", range(17, 21)),
    Case("PAL20R6", "PAL20R6", 40, 2560, C20_REG, 22, "pal", range(16, 22)),
    Case("PAL20R8", "PAL20R8", 40, 2560, C20_REG, 22, "pal", range(15, 23)),
    Case("GAL16V8", "GAL16V8", 32, 2194, C16_SIMPLE, 19, "simple"),
    Case("GAL16V8", "GAL16V8", 32, 2194, C16_COMPLEX, 19, "complex"),
    Case("GAL16V8", "GAL16V8", 32, 2194, C16_REG, 19, "registered"),
    Case("GAL20V8", "GAL20V8", 40, 2706, C20_SIMPLE, 22, "simple"),
    Case("GAL20V8", "GAL20V8", 40, 2706, C20_COMPLEX, 22, "complex"),
    Case("GAL20V8", "GAL20V8", 40, 2706, C20_REG, 22, "registered"),
    Case("GAL22V10", "GAL22V10", 44, 5892, C22V10, 23, "v10"),
    Case("PALCE22V10", "PALCE22V10", 44, 5828, C22V10, 23, "v10"),
]


def make_map(case, rng, combinational):
    """The fuses, and per output pin what was meant: (active_high, registered, tristate)."""
    f = [0] * case.qf
    cols = case.cols
    outputs = {}
    if case.kind == "v10":
        blocks = [(pin, oe, first, last) for pin, (oe, first, last) in R22V10.items()]
    else:
        blocks = []
        for k in range(8):
            pin = case.last_pin - k
            blocks.append((pin, 8 * k, 8 * k, 8 * k + 7))
    array = 64 * cols
    if case.kind in ("simple", "complex", "registered"):
        syn, ac0 = {"simple": (1, 0), "complex": (1, 1), "registered": (0, 1)}[case.kind]
        f[array + 144], f[array + 145] = syn, ac0
        for r in range(64):
            f[array + 80 + r] = 1  # PT enabled
    # Decide each block: an output or not, and how.
    plan = {}
    for k, (pin, oe, first, last) in enumerate(blocks):
        use = rng.random() < 0.75
        high = rng.random() < 0.5
        reg = False
        tristate = False
        if case.kind == "pal":
            high = False
            reg = pin in case.registered
            tristate = not reg
        elif case.kind == "simple":
            f[array + 72 + k] = 0 if use else 1
            f[array + k] = int(high)
        elif case.kind == "complex":
            f[array + 72 + k] = 1
            f[array + k] = int(high)
            tristate = True
        elif case.kind == "registered":
            reg = (not combinational) and rng.random() < 0.6
            f[array + 72 + k] = 0 if reg else 1
            f[array + k] = int(high)
            tristate = not reg
        else:
            reg = (not combinational) and rng.random() < 0.6
            s = 5808 + 2 * k
            f[s], f[s + 1] = int(high), 0 if reg else 1
            tristate = True
        if combinational and reg:
            use = False
        plan[pin] = (use, high, reg, tristate, oe, first, last)
    # Pins a term may read: not a combinational output in use (no loops).
    readable = [p for p in case.columns
                if not (p in plan and plan[p][0] and not plan[p][2])]
    if combinational:
        readable = [p for p in readable if not (p in plan and plan[p][0])]
        readable = rng.sample(readable, min(len(readable), 9))

    def term(row):
        base = row * cols
        for c in range(cols):
            f[base + c] = 1
        for p in rng.sample(readable, rng.randint(1, min(3, len(readable)))):
            f[base + case.columns[p] + rng.randint(0, 1)] = 0

    for pin, (use, high, reg, tristate, oe, first, last) in plan.items():
        if not use:
            continue
        outputs[pin] = (high, reg, tristate)
        term_first = first
        if tristate:
            term_first = first + 1
            choice = rng.random()
            if choice < 0.5 or combinational:
                for c in range(cols):
                    f[oe * cols + c] = 1  # always enabled
            else:
                term(oe)
        elif case.kind == "v10":
            term_first = first + 1
            for c in range(cols):
                f[oe * cols + c] = 1
        for r in range(term_first, last + 1):
            if rng.random() < 0.5:
                term(r)
        if case.kind in ("simple", "complex", "registered") and rng.random() < 0.3:
            f[array + 80 + rng.randint(term_first, last)] = 0  # a term switched off
    if case.kind == "v10" and not combinational and rng.random() < 0.5:
        term(0)  # AR
    return f, outputs


def jed_text(case, f):
    s = "\x02jedutil check*\nQF%d*\nF0*\n" % case.qf
    for i in range(0, case.qf, case.cols):
        s += "L%05d %s*\n" % (i, "".join(str(x) for x in f[i:i + case.cols]))
    packed = [0] * ((case.qf + 7) // 8)
    for n, x in enumerate(f):
        if x:
            packed[n // 8] |= 1 << (n % 8)
    s += "C%04X*\n\x03" % (sum(packed) & 0xFFFF)
    return s + "0000\n"


TOKEN = re.compile(r"(/?)([A-Za-z_][A-Za-z0-9_]*)")


def parse_sum(text):
    """'a & /b + c' or 'A * /B + C' -> list of frozensets of (name, negated); 'vcc'/'VCC' -> [{}]."""
    terms = []
    for t in re.split(r"\+|#", text):
        t = t.strip()
        if not t:
            continue
        lits = []
        for lit in re.split(r"&|\*", t):
            m = TOKEN.fullmatch(lit.strip().replace("!", "/"))
            if not m:
                raise ValueError("literal " + lit)
            lits.append((m.group(2), m.group(1) == "/"))
        terms.append(lits)
    return terms


def statements(text, start):
    """Equations 'left = sum' (or ':='), a continuation line (one that starts blank) joined."""
    out = []
    for line in text[start:].splitlines():
        if not line.strip():
            continue
        if line[0] in " \t" and out:
            out[-1] = (out[-1][0], out[-1][1] + " " + line.strip())
            continue
        m = re.match(r"\s*(\S+)\s*:?=\s*(.*)$", line)
        if m:
            out.append((m.group(1), m.group(2)))
        else:
            out.append((line.strip(), None))
    return out


def jedutil_view(case, path):
    r = subprocess.run(["jedutil", "-view", path, case.jedutil], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("jedutil: " + r.stdout + r.stderr)
    text = r.stdout
    high = {}
    for m in re.finditer(r"^(\d+) \((\w+), [^,]*, Active (high|low)\)", text, re.M):
        high[int(m.group(1))] = m.group(3) == "high"
    eqs = {}
    start = text.index("Equations:") + len("Equations:")
    reset = None
    for left, right in statements(text, start):
        if right is None:
            if left.startswith("Asynchronous Reset"):
                reset = "AR"
            elif left.startswith("Synchronous Preset"):
                reset = "SP"
            elif reset:
                eqs[reset] = ("", left)
            continue
        eqs[left] = right
    return high, eqs


def jed_name_level(case, name, high, registered):
    """jedutil's name of a column -> (pin, negated) in pin levels."""
    m = re.fullmatch(r"(i|o|rf)(\d+)", name)
    pin = int(m.group(2))
    if m.group(1) == "rf" and case.kind == "v10" and high.get(pin):
        return pin, True  # a 22V10's register feedback is /Q: NOT an active-high pin
    return pin, False


def norm(terms, to_pin):
    res = set()
    for t in terms:
        lits = set()
        for name, neg in t:
            pin, flip = to_pin(name)
            lits.add((pin, neg != flip))
        if any((p, not n) in lits for p, n in lits):
            continue  # never true
        res.add(frozenset(lits))
    return res


def jedutil_outputs(case, path, outputs):
    high, eqs = jedutil_view(case, path)
    res = {}
    for left, right in eqs.items():
        m = re.fullmatch(r"(/?)(o|rf)(\d+)", left)
        if not m:
            continue
        pin = int(m.group(3))
        if pin not in outputs:
            continue
        to_pin = lambda n: jed_name_level(case, n, high, None)
        terms = norm(parse_sum(right), to_pin)
        oe = eqs.get(m.group(2) + m.group(3) + ".oe", "vcc").strip()
        enable = None if oe.lower() in ("vcc", "oe") else (norm(parse_sum(oe), to_pin) if oe else set())
        res[pin] = (m.group(1) != "/", m.group(2) == "rf", terms, enable)
    for key in ("AR", "SP"):
        if key in eqs:
            res[key] = norm(parse_sum(eqs[key][1]), lambda n: jed_name_level(case, n, high, None))
    return res


def our_outputs(source):
    lines = source.splitlines()
    names = {}
    body = 3
    pins = (lines[3] + " " + lines[4]).split()
    for i, n in enumerate(pins):
        names[n.upper()] = i + 1
    body = 5
    text = "\n".join(lines[body:lines.index("DESCRIPTION")])
    res = {}
    to_pin = lambda n: (names[n.upper()], False)
    enables = {}
    for left, right in statements(text, 0):
        neg = left.startswith("/")
        left = left.lstrip("/")
        if left in ("AR", "SP"):
            res[left] = norm(parse_sum(right), to_pin)
            continue
        if left.endswith(".E"):
            enables[names[left[:-2].upper()]] = norm(parse_sum(right), to_pin)
            continue
        reg = left.endswith(".R")
        pin = names[(left[:-2] if reg else left).upper()]
        rhs = right.strip()
        terms = set() if rhs == "GND" else norm(parse_sum(rhs), to_pin)
        res[pin] = [not neg, reg, terms, None]
    for pin, e in enables.items():
        res[pin][3] = e
    return {k: (tuple(v) if isinstance(v, list) else v) for k, v in res.items()}


def evaluate(eq, levels):
    high, reg, terms, enable = eq
    value = any(all(levels[p] != neg for p, neg in t) for t in terms)
    return value == high


def run(cli, args, **kw):
    return subprocess.run([cli] + args, capture_output=True, **kw)


def check(cli, work, case, seed, combinational):
    rng = random.Random(seed)
    f, outputs = make_map(case, rng, combinational)
    tag = "%s-%s-%d" % (case.name, case.kind, seed)
    path = os.path.join(work, tag + ".jed")
    with open(path, "w", newline="\n") as fh:
        fh.write(jed_text(case, f))
    theirs = jedutil_outputs(case, path, outputs)
    r = run(cli, ["equations", path, "--part", case.name], text=True)
    if r.returncode != 0:
        return tag + ": equations failed: " + r.stderr
    source = r.stdout
    ours = our_outputs(source)
    faults = []
    STATS["outputs"] += sum(1 for p in outputs if ours.get(p) and ours[p][2])
    for pin in outputs:
        t, o = theirs.get(pin), ours.get(pin)
        if o is None and t is not None and not t[2] and t[3] in (None, set()):
            continue  # an output with no terms at all is left out by us, shown empty by jedutil
        if t != o:
            faults.append("%s: pin %d: jedutil %r, prombin %r" % (tag, pin, t, o))
    for key in ("AR", "SP"):
        if theirs.get(key, set()) != ours.get(key, set()):
            faults.append("%s: %s: jedutil %r, prombin %r" % (tag, key, theirs.get(key), ours.get(key)))
    if faults or not combinational:
        return "\n".join(faults)
    image = os.path.join(work, tag + ".bin")
    if os.path.exists(image):
        os.remove(image)
    r = run(cli, ["logic", path, "--part", case.name, "-o", image], text=True)
    if r.returncode != 0:
        return tag + ": logic failed: " + r.stderr
    m = re.search(r"linhas \(linha:pino\):(.*)", r.stderr)
    lines = dict((k, int(v)) for k, v in re.findall(r"([AD]\d+):(\d+)", m.group(1)))
    address = [lines["A%d" % i] for i in range(len([k for k in lines if k[0] == "A"]))]
    data = [lines["D%d" % i] for i in range(len([k for k in lines if k[0] == "D"]))]
    got = open(image, "rb").read()
    STATS["words"] += len(got)
    if len(got) != 1 << len(address):
        return tag + ": image of %d bytes for %d inputs" % (len(got), len(address))
    for a in range(len(got)):
        levels = {p: (a >> i) & 1 == 1 for i, p in enumerate(address)}
        want = 0
        for b, p in enumerate(data):
            if evaluate(theirs[p], levels):
                want |= 1 << b
        if got[a] != want:
            return "%s: address %d: jedutil's equations give %02X, the image %02X" % (tag, a, want, got[a])
    # The source read back by logic is the same function.
    src = os.path.join(work, tag + ".pld")
    with open(src, "w") as fh:
        fh.write(source)
    again = os.path.join(work, tag + ".again.bin")
    if os.path.exists(again):
        os.remove(again)
    r = run(cli, ["logic", src, "--fill", "00", "-o", again], text=True)
    if r.returncode != 0 or open(again, "rb").read() != got:
        return tag + ": logic of the equations differs from the map's image: " + r.stderr
    return ""


STATS = {"outputs": 0, "words": 0}


def main():
    cli, work = sys.argv[1], sys.argv[2]
    seeds = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    if shutil.which("jedutil") is None:
        print("jedutil missing (Debian mame-tools): skipped")
        return 77
    os.makedirs(work, exist_ok=True)
    faults = []
    checked = 0
    for index, case in enumerate(CASES):
        for seed in range(seeds):
            # Combinational and registered maps by turns; a PAL with fixed registers has no combinational form.
            fault = check(cli, work, case, seed, combinational=(seed + index) % 2 == 0 and not case.registered)
            checked += 1
            if fault:
                faults.append(fault)
    print("%d maps checked: %d outputs with terms equal to jedutil's, %d image words equal to its equations"
          % (checked, STATS["outputs"], STATS["words"]))
    if STATS["outputs"] < checked or STATS["words"] == 0:
        faults.append("too little compared")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
