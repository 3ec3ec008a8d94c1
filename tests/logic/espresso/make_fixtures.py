#!/usr/bin/env python3
# Writes the single-output PLA files of this folder (fixed seeds) and, given an
# espresso binary, espresso's term count for each into counts.txt:
#   python3 make_fixtures.py /path/to/espresso
# Column j of a PLA input is input j (address bit j).
import random, subprocess, sys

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
names.append(write("prime7", 7, lambda a: "1" if a > 1 and all(a % d for d in range(2, a)) else "0"))

with open("counts.txt", "w") as f:
    for name in names:
        out = subprocess.run([sys.argv[1], name + ".pla"], capture_output=True, text=True, check=True).stdout
        terms = next(int(line.split()[1]) for line in out.splitlines() if line.startswith(".p"))
        f.write(f"{name} {terms}\n")
