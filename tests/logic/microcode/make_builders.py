#!/usr/bin/env python3
"""The images of the tests' two builder-style microcodes (builders.h), worked
out from the README's rules for templates, named values, defaults, slice
order and the sequencer; the designs are written here again as data, not read
from the descriptions. Writes one file of hex bytes per image, 32 bytes a line:
    python3 tests/logic/microcode/make_builders.py tests/logic/microcode
"""
import os
import sys


def layout(signals):
    """signals: (name, width, active low, rest) or None for NC, highest bit first."""
    width = sum(1 if s is None else s[1] for s in signals)
    bits, rest, driven, bit = {}, 0, 0, width
    for s in signals:
        w = 1 if s is None else s[1]
        bit -= w
        if s is None:
            continue
        name, w, low, r = s
        bits[name] = (bit, w, low)
        rest |= r << bit
        driven |= ((1 << w) - 1) << bit
    return width, bits, rest, driven


def setter(bits, rest):
    def word(*sets):
        w = rest
        for name, value in sets:
            low, width, active_low = bits[name]
            v = (0 if active_low else 1) if value is None else value
            w = (w & ~(((1 << width) - 1) << low)) | (v << low)
        return w
    return word


# --- regs: opcode x step, 16 bits, one 2048-byte image, BYTE=0 the high byte --
# SIGNALS HLT /MI /RO /II CE J SRC[2] DST[2]
# SIGNALS ALU[3] = {PASS, ADD, SUB, AND, OR=6} FI NC OUT
R_WIDTH, R_BITS, R_REST, R_DRIVEN = layout(
    [("HLT", 1, False, 0), ("MI", 1, True, 1), ("RO", 1, True, 1), ("II", 1, True, 1),
     ("CE", 1, False, 0), ("J", 1, False, 0), ("SRC", 2, False, 0), ("DST", 2, False, 0),
     ("ALU", 3, False, 0), ("FI", 1, False, 0), None, ("OUT", 1, False, 0)])
ALU = {"PASS": 0, "ADD": 1, "SUB": 2, "AND": 3, "OR": 6}
rw = setter(R_BITS, R_REST)
ERASED = None  # a word left erased: every bit the blank's


def regs_steps(opcode):
    """Own steps after the fetch: functions of the flag C giving the word."""
    if opcode == 0x00:                                   # NOP 00: ALU=AND
        return [lambda c: rw(("ALU", ALU["AND"]))]
    if opcode >> 4 == 0b01:                              # MOV 01 RA[2] RB[2]
        ra, rb = (opcode >> 2) & 3, opcode & 3
        return [lambda c: rw(("SRC", ra), ("DST", rb)), lambda c: rw(("RO", None), ("MI", None))]
    if opcode >> 4 == 0b10 and opcode & 3 == 0:          # ADD 'b'10 RA[2] 00
        ra = (opcode >> 2) & 3
        return [lambda c: rw(("SRC", ra), ("ALU", ALU["ADD"]), ("FI", None))]
    if 0x30 <= opcode <= 0x33 or opcode == 0x38:         # JC 30..33, 38
        return [lambda c: rw(("J", None)) if c else rw(("CE", None))]
    if opcode >> 2 == 0b1111:                            # OUT 'b'1111XX
        return [lambda c: rw(("OUT", None), ("DST", 2))]
    if opcode == 0x2F:                                   # HLT 2F
        return [lambda c: rw(("HLT", None))]
    return None


R_FETCH = [lambda c: rw(("MI", None)), lambda c: rw(("RO", None), ("II", None), ("CE", None))]


def regs_word(opcode, step, c):
    if step < len(R_FETCH):
        return R_FETCH[step](c)
    own = regs_steps(opcode)
    if own is None:
        own = regs_steps(0x00)                           # UNUSED OPCODES AS NOP
    if step - len(R_FETCH) < len(own):
        return own[step - len(R_FETCH)](c)
    return ERASED                                        # UNUSED STEPS ERASED


def regs_image(blank=0xFF):
    # ADDRESS S0 S1 I0 I1 I2 I3 I4 I5 C BYTE X: A0 first
    free = ((1 << 16) - 1) & ~R_DRIVEN
    image = bytearray()
    for a in range(1 << 11):
        step, opcode, c, byte, x = a & 3, (a >> 2) & 0x3F, (a >> 8) & 1, (a >> 9) & 1, a >> 10
        if x:                                            # UNUSED LINES ERASED
            image.append(blank)
            continue
        w = regs_word(opcode, step, c)
        if w is ERASED:
            image.append(blank)
            continue
        s = 1 - byte                                     # SLICE /BYTE: BYTE=0 holds slice 1
        v = (w >> (8 * s)) & 0xFF
        f = (free >> (8 * s)) & 0xFF
        image.append((v & ~f) | (blank & f))
    return bytes(image)


# --- useq: a sequencer of 16 words, 11 bits in two chips, a 4-bit map ---------
# SIGNALS PCO MAI RI ALU[2] = {PASS, ADD, SUB, INC}
# SIGNALS JC[2] = {GO, ZJMP, JMP, DISP} UA[4]
U_WIDTH, U_BITS, U_REST, U_DRIVEN = layout(
    [("PCO", 1, False, 0), ("MAI", 1, False, 0), ("RI", 1, False, 0), ("ALU", 2, False, 0),
     ("JC", 2, False, 0), ("UA", 4, False, 0)])
JC = {"GO": 0, "ZJMP": 1, "JMP": 2, "DISP": 3}
uw = setter(U_BITS, U_REST)
LABELS = {"FETCH": 0, "LDA": 2, "ADD": 5, "BEQ": 7, "BEQ_TRUE": 9, "BNZ": 10, "HALT": 11}


def jump(kind, label):
    return [("JC", JC[kind]), ("UA", LABELS[label])]


# Each word: a function of Z giving its sets; UA, when not set, is the next address.
WORDS = [
    lambda z: [("PCO", None), ("MAI", None)],                       # 0 FETCH
    lambda z: [("RI", None), ("ALU", 3), ("JC", JC["DISP"])],       # 1
    lambda z: [("MAI", None)],                                      # 2 LDA
    lambda z: [("RI", None)],                                       # 3
    lambda z: jump("JMP", "FETCH"),                                 # 4
    lambda z: [("ALU", 1)],                                         # 5 ADD
    lambda z: jump("JMP", "FETCH"),                                 # 6
    lambda z: jump("ZJMP", "BEQ_TRUE"),                             # 7 BEQ
    lambda z: jump("JMP", "FETCH"),                                 # 8
    lambda z: [("PCO", None), ("MAI", None)] + jump("JMP", "FETCH"),  # 9 BEQ_TRUE
    lambda z: jump("JMP", "FETCH") if z else [("RI", None)],        # 10 BNZ
    lambda z: jump("JMP", "HALT"),                                  # 11 HALT
]
MAP = {0x1: "LDA", 0x2: "ADD", 0x3: "ADD", 0x4: "BEQ", 0x5: "BEQ", 0x6: "BEQ", 0x7: "BEQ",
       0x8: "BNZ", 0xF: "HALT"}                                     # others: FETCH


def useq_word(address, z):
    if address >= len(WORDS):
        return ERASED                                    # UNUSED WORDS ERASED
    sets = WORDS[address](z)
    if not any(name == "UA" for name, _ in sets):
        sets = sets + [("UA", (address + 1) & 0xF)]
    return uw(*sets)


def useq_images(blank=0xFF):
    # ADDRESS U0 U1 U2 U3 Z
    free = ((1 << 16) - 1) & ~U_DRIVEN
    chips = []
    for s in range(2):
        image = bytearray()
        for a in range(1 << 5):
            w = useq_word(a & 0xF, a >> 4)
            if w is ERASED:
                image.append(blank)
                continue
            v, f = (w >> (8 * s)) & 0xFF, (free >> (8 * s)) & 0xFF
            image.append((v & ~f) | (blank & f))
        chips.append(bytes(image))
    mapping = bytes((LABELS[MAP.get(op, "FETCH")] & 0xF) | (blank & 0xF0) for op in range(16))
    return chips, mapping


def write(folder, name, data):
    with open(os.path.join(folder, name + ".hex"), "w") as f:
        for i in range(0, len(data), 32):
            f.write(data[i:i + 32].hex().upper() + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(folder, "regs", regs_image())
    chips, mapping = useq_images()
    write(folder, "useq.0", chips[0])
    write(folder, "useq.1", chips[1])
    write(folder, "useq.map", mapping)
    # --word le: each address's two bytes, the low first
    write(folder, "useq.le", bytes(b for a in range(32) for b in (chips[0][a], chips[1][a])))


if __name__ == "__main__":
    main()
