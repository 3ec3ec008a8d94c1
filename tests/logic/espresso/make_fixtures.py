#!/usr/bin/env python3
# Writes the single-output PLA files of this folder (fixed seeds) and, given an
# espresso binary, espresso's term counts for each into counts.txt:
#   python3 make_fixtures.py /path/to/espresso
# Column j of a PLA input is input j (address bit j).
import os, random, subprocess, sys

espresso = os.path.abspath(sys.argv[1])
os.chdir(os.path.dirname(os.path.abspath(__file__)))

# Large functions as disjoint cubes, split on the highest input until constant.
def write_cubes(name, n, value):
    def split(fixed, k, out):
        pts = [fixed | low for low in range(1 << k)]
        vals = {value(p) for p in pts}
        if len(vals) == 1:
            v = vals.pop()
            if v != "0":
                out.append(("".join("-" if i < k else str(fixed >> i & 1) for i in range(n)), v))
            return
        split(fixed, k - 1, out)
        split(fixed | 1 << (k - 1), k - 1, out)
    cubes = []
    split(0, n, cubes)
    with open(name + ".pla", "w") as f:
        f.write(f".i {n}\n.o 1\n.type fd\n")
        for inputs, out in cubes:
            f.write(f"{inputs} {out}\n")
        f.write(".e\n")
    return name

def write(name, n, value):
    with open(name + ".pla", "w") as f:
        f.write(f".i {n}\n.o 1\n.type fd\n")
        for a in range(1 << n):
            out = value(a)
            if out != "0":
                f.write(format(a, f"0{n}b")[::-1] + " " + out + "\n")
        f.write(".e\n")
    return name

names = []
for n in range(4, 11):
    for kind, (on, dc) in enumerate(((0.5, 0.0), (0.25, 0.25), (0.7, 0.1))):
        rng = random.Random(n * 10 + kind)
        table = {}
        for a in range(1 << n):
            x = rng.random()
            table[a] = "1" if x < on else "-" if x < on + dc else "0"
        names.append(write(f"random{n}_{kind}", n, table.get))
for bit in range(5):  # a 4-bit adder's sum bits and carry
    names.append(write(f"adder_s{bit}", 8, lambda a: "1" if ((a & 15) + (a >> 4)) >> bit & 1 else "0"))
# Chip selects over 16 and 18 inputs, the high side (most points on).
names.append(write_cubes("select16_1", 16,
    lambda a: "0" if (a >> 13) == 1 or (a >> 8) == 0xF7 else "1"))
names.append(write_cubes("select16_2", 16,
    lambda a: "0" if (a >> 14) == 1 and (a & 0xFF) < 0x80 else "-" if (a >> 12) == 0xF else "1"))
names.append(write_cubes("select18", 18,
    lambda a: "0" if (a >> 6) == 0xAB5 or (a >> 10) == 0x7F or (a >> 8) == 0x2C1 else "1"))
names.append(write("prime7", 7, lambda a: "1" if a > 1 and all(a % d for d in range(2, a)) else "0"))

# Each name, espresso's term count, and its proven minimum (-Dexact) or - when
# that takes longer than a minute.
def terms(args):
    out = subprocess.run([espresso] + args, capture_output=True, text=True, check=True,
                         timeout=60).stdout
    return next(int(line.split()[1]) for line in out.splitlines() if line.startswith(".p"))

with open("counts.txt", "w") as f:
    for name in names:
        try:
            exact = str(terms(["-Dexact", name + ".pla"]))
        except subprocess.TimeoutExpired:
            exact = "-"
        f.write(f"{name} {terms([name + '.pla'])} {exact}\n")
