#!/usr/bin/env python3
"""Inputs for tools/logic_dump.sh, the same on every run: the string literals
of the tests that read as descriptions, PLAs or vectors, the tests' PLA files,
and seeded random descriptions (with vectors), PLAs and microcode blocks.
Usage: python3 tools/logic_inputs.py OUTDIR SOURCE_DIR"""
import os, random, re, sys, glob

out = sys.argv[1]
repo = sys.argv[2]
os.makedirs(out, exist_ok=True)

def unescape(s):
    return bytes(s, 'utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8', 'replace')

# fixtures: adjacent C++ string literals joined, raw strings too
lit = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
n = 0
files = sorted(glob.glob(repo + '/tests/logic/*.cpp') + glob.glob(repo + '/tests/logic/microcode/*.h') +
               glob.glob(repo + '/tests/cli/*.cpp') + glob.glob(repo + '/tests/ui/*.cpp'))
for f in files:
    src = open(f, encoding='utf-8').read()
    pieces = []
    last_end = -1
    for m in lit.finditer(src):
        text = m.group(2) if m.group(2) is not None else unescape(m.group(3))
        between = src[last_end:m.start()] if last_end >= 0 else None
        if between is not None and between.strip() == '':
            pieces[-1] += text
        else:
            pieces.append(text)
        last_end = m.end()
    for p in pieces:
        if ('=' in p or 'MICROCODE' in p or '.i ' in p or 'VECTORS' in p) and ('\n' in p or len(p) > 6):
            kind = 'vec' if ('VECTORS' in p or 'ORDER' in p) else 'desc'
            with open(f'{out}/fix{n:04d}.{kind}', 'w', encoding='utf-8') as o:
                o.write(p)
            n += 1
for f in sorted(glob.glob(repo + '/tests/logic/data/*.pla') + glob.glob(repo + '/tests/logic/espresso/*.pla')):
    with open(f'{out}/fix{n:04d}.pla', 'w') as o:
        o.write(open(f).read())
    n += 1

rng = random.Random(36)
OPS = [' * ', ' & ', ' + ', ' # ', ' | ', ' $ ', ' ^ ', ' :+: ']

def expr(names, fields, depth=0):
    r = rng.random()
    if depth > 3 or r < 0.35:
        if fields and rng.random() < 0.15:
            f, w = rng.choice(fields)
            digits = (w + 3) // 4
            v = ''.join(rng.choice('0123456789ABCDEFX') for _ in range(digits))
            return f'{f}:{v}'
        name = rng.choice(names + ['0', '1'] if rng.random() < 0.05 else names)
        return rng.choice(['', '', '/', '!']) + name
    if r < 0.45:
        return rng.choice(['/', '!']) + '(' + expr(names, fields, depth + 1) + ')'
    a, b = expr(names, fields, depth + 1), expr(names, fields, depth + 1)
    s = a + rng.choice(OPS) + b
    return '(' + s + ')' if rng.random() < 0.3 else s

def description(i):
    na = rng.randint(1, 9)
    nd = rng.randint(1, 8)
    addr = [f'I{k}' for k in range(na)] if rng.random() < 0.5 else [f'A{k}' for k in range(na)]
    data = [f'Q{k}' for k in range(nd)]
    lines = [f'; random {i}']
    if rng.random() < 0.3:
        lines.append('CHIP ' + rng.choice(['82S123', '82S129', '27C256', '74S287', 'NOSUCH']))
    lines.append('ADDRESS ' + ' '.join(addr))
    regs = rng.random() < 0.15 and nd >= 2 and na >= 2
    dnames = list(data)
    if regs:
        dnames[0] = addr[-1] + '.d'
    lines.append('DATA ' + ' '.join(dnames))
    fields = []
    if na >= 3 and rng.random() < 0.4:
        w = rng.randint(2, na)
        lines.append(f'FIELD fld = [{addr[w-1]}..{addr[0]}]')
        fields.append(('fld', w))
    bad = rng.random() < 0.08
    for k, d in enumerate(dnames):
        if rng.random() < 0.15:
            continue
        target = d
        e = expr(addr + (['nosuch'] if bad else []), fields)
        neg = '/' if rng.random() < 0.3 else ''
        lines.append(f'{neg}{target} = {e}')
    if rng.random() < 0.1 and na >= 2 and nd >= 2:
        rows = '; '.join(f'{rng.randint(0, 3):X} => {rng.randint(0, 3):X}' for _ in range(rng.randint(1, 4)))
        lines.append(f'TABLE [{addr[1]}, {addr[0]}] => [{data[-1]}, {data[-2]}] {{ {rows} }}')
    eol = rng.choice(['\n', '\n', '\r\n'])
    return eol.join(lines) + eol, addr, dnames

def vectors(addr, data):
    cols = [a for a in addr if not a.endswith('.d')] + [d for d in data if not d.endswith('.d')]
    lines = ['ORDER: ' + ', '.join(cols) + ';', 'VECTORS:']
    for _ in range(rng.randint(1, 12)):
        v = ''.join(rng.choice('01') for a in addr) + ''.join(rng.choice('HLX*') for d in data if not d.endswith('.d'))
        lines.append(v)
    return '\n'.join(lines) + '\n'

def pla(i):
    ni, no = rng.randint(1, 8), rng.randint(1, 6)
    t = rng.choice(['f', 'fd', 'fr', 'fdr', None])
    lines = [f'# random pla {i}', f'.i {ni}', f'.o {no}']
    if rng.random() < 0.5:
        lines.append('.ilb ' + ' '.join(f'x{k}' for k in range(ni)))
        lines.append('.ob ' + ' '.join(f'y{k}' for k in range(no)))
    if t:
        lines.append(f'.type {t}')
    rows = rng.randint(0, 12)
    lines.append(f'.p {rows}')
    for _ in range(rows):
        lines.append(''.join(rng.choice('01-') for _ in range(ni)) + ' ' + ''.join(rng.choice('01-~') for _ in range(no)))
    lines.append('.e')
    return '\n'.join(lines) + '\n'

def microcode(i):
    sigs = [f'S{k}' for k in range(rng.randint(2, 14))]
    shown = [('/' if rng.random() < 0.3 else '') + s for s in sigs]
    steps = rng.randint(1, 3)
    ops = rng.randint(1, 3)
    addr = [f'T{k}' for k in range(steps)] + [f'O{k}' for k in range(ops)] + ['C']
    lines = [f'; random microcode {i}', 'ADDRESS ' + ' '.join(addr),
             f'FIELD step = [T{steps-1}..T0]', f'FIELD op = [O{ops-1}..O0]',
             'MICROCODE {', '  SIGNALS ' + ' '.join(shown), '  OPCODE op', '  STEP step', '  FLAGS C']
    def step():
        s = ' '.join(rng.sample(sigs, rng.randint(1, min(3, len(sigs)))))
        if rng.random() < 0.2:
            s = f'IF C THEN {s} ELSE {rng.choice(sigs)}'
        return s
    lines.append('  FETCH ' + step())
    for op in rng.sample(range(1 << ops), rng.randint(1, 1 << ops)):
        n = rng.randint(0, (1 << steps) - 1 if rng.random() < 0.9 else (1 << steps) + 1)
        lines.append(f'  X{op} {op:X}: ' + ', '.join(step() for _ in range(n)))
    if rng.random() < 0.5:
        lines.append('  UNUSED OPCODES ' + rng.choice(sigs))
    lines.append('}')
    return '\n'.join(lines) + '\n'

for i in range(300):
    d, a, dd = description(i)
    open(f'{out}/rnd{i:04d}.desc', 'w', newline='').write(d)
    open(f'{out}/rnd{i:04d}.vec', 'w').write(vectors(a, dd))
for i in range(200):
    open(f'{out}/pla{i:04d}.pla', 'w').write(pla(i))
for i in range(100):
    open(f'{out}/mc{i:04d}.desc', 'w').write(microcode(i))
