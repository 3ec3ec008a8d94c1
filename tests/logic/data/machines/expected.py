#!/usr/bin/env python3
"""Images of the TABLE and SEQUENCE fixtures in logic_machines_test.cpp, worked
out address by address from the rules as a person reads them (not from the
reader's code): a table row gives its output where its input holds, an input
no row gives has output 0; a state's NEXT gives the next code where it holds
(codes of NEXTs that hold together are OR-ed, as D equations do), DEFAULT where
no IF of its kind holds, nothing at all is state 0; OUT is 1 where its
statement holds; OUT !W is 0 there and 1 elsewhere; codes no PRESENT names give
0. Prints one line a fixture: its name and the image in hex, address 0 first.
Run: python3 expected.py > expected.txt"""


def table_basic(a):  # [A3..A0] => [D3..D0]
    return {0: 1, 1: 2, 4: 0xA, 5: 0xA, 6: 0xA, 7: 0xA, 8: 0xF, 9: 0xF, 0xA: 0xF, 0xB: 0xF,
            0xC: 3}.get(a, 0)


def table_field(a):  # port = [A7..A4] => [D1..D0], values lined up with the index numbers
    port = a >> 4
    if port <= 3:
        return 1
    if port == 4:
        return 2
    if port >= 8:
        return 3
    return 0


def table_inverted(a):  # [A1..A0] => [!D1, D0]
    value = {0: 3, 1: 1}.get(a, 0)
    d1 = 1 - ((value >> 1) & 1)
    d0 = value & 1
    return d1 << 1 | d0


def counter(a):  # A0 EN, A1 Q0, A2 Q1; D0 Q0.d, D1 Q1.d, D2 Y, D3 Z
    en, state = a & 1, (a >> 1) & 3
    nxt = y = z = 0
    if state == 0:
        nxt = 1 if en else 0
    elif state == 1:
        if en:
            nxt, y = 2, 1
        else:
            nxt = 1
    elif state == 2:
        nxt, z = 0, 1
    return nxt | y << 2 | z << 3


def machine(a):  # A0 A, A1 B, A2..A4 S0..S2; D0..D2 S0.d..S2.d, D3 Y, D4 Z, D5 W
    x, y_in, state = a & 1, (a >> 1) & 1, (a >> 2) & 7
    nxt = y = z = w_asserted = 0
    if state == 0:
        nxt = 1
    elif state == 1:
        taken = False
        if x:
            nxt |= 2
            taken = True
        if y_in:
            nxt |= 4
            y = 1
            taken = True
        if not taken:
            nxt |= 1
            z = 1
    elif state == 2:
        if x and y_in:
            y = 1
        else:
            w_asserted = 1
        nxt = 3
    elif state == 3:
        w_asserted = 1
        if not x:
            nxt = 0
    elif state == 4:
        nxt, y = 0, 1
    elif state == 5:
        y = z = 1
    return nxt | y << 3 | z << 4 | (1 - w_asserted) << 5


def bus(a):  # A0 REQ, A1 WAIT, A2 Q0, A3 Q1; D0 Q0.d, D1 Q1.d, D2 ALE, D3 RD, D4 ACK
    req, wait, state = a & 1, (a >> 1) & 1, (a >> 2) & 3
    nxt = ale = rd = ack = 0
    if state == 0:
        nxt = 1 if req else 0
    elif state == 1:  # both ways to READ, ALE in the state whatever WAIT is
        nxt, ale = 2, 1
    elif state == 2:  # RD in the state, whichever way it leaves
        nxt, rd = (2 if wait else 3), 1
    else:
        nxt, ack = 0, 1
    return nxt | ale << 2 | rd << 3 | ack << 4


for name, function, lines in [("table_basic", table_basic, 4), ("table_field", table_field, 8),
                              ("table_inverted", table_inverted, 2), ("counter", counter, 3),
                              ("machine", machine, 5), ("bus", bus, 4)]:
    print(name, "".join("%02X" % function(a) for a in range(1 << lines)))
