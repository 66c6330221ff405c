#!/usr/bin/env python3
"""Writes the adder-chain benchmark netlist as structural Verilog.

    gen_verilog.py [--vector] <cycles>

The same circuit and timing as tovrin_bench's adder chain: 64 chained 16-bit
ripple-carry adders of two-input gates with a delay of 10, fed by a 16-bit
counter that counts at each falling clock.

- Clock: ONE from 119, then a half period of 3009 (tovrin's clock settles
  at 10, rises 100 + 9 later and holds each half 3000 + 9 units).
- Counter: ZERO from 27 (the clear), and count + 1 17 units after each
  falling edge, when tovrin's counter output reaches its new value (the
  gates likewise settle 10 units after their inputs).
- The run ends at <cycles> * 6018, where tovrin_bench stops: the count goes
  from 0 to <cycles>, so <cycles> + 1 input vectors.
- Every vector is checked: at each falling edge, before the count moves,
  and at the end, the last adder must hold 65 * count mod 2^16. The run
  prints vectors=, wrong=, count= and last_sum=. With <cycles> 0 the
  netlist only loads and ends, to time the load.

By default every bit is a net of its own, as a gate-level netlist is written
for a Verilog simulator. --vector writes the buses as 16-bit vector nets read
through bit-selects, a form Icarus Verilog runs far slower.

With COUNT defined (iverilog -DCOUNT), every net also counts its changes to
0 or 1 (transitions=) and to x or z (other=): a separate run, as counting
slows the simulation."""
import sys

ADDERS, WIDTH = 64, 16
HALF = 3009
PERIOD = 2 * HALF
FIRST_RISE = 119
CLEARED_AT = 27
COUNTER_DELAY = 17
GATE_DELAY = 10

args = sys.argv[1:]
vector = "--vector" in args
args = [a for a in args if a != "--vector"]
cycles = int(args[0]) if args else 100


def bit(net, i):
    return f"{net}[{i}]" if vector else f"{net}_{i}"


def bus(net, width):
    return "{" + ", ".join(bit(net, i) for i in reversed(range(width))) + "}"


def declare(kind, net, width):
    if vector:
        return f"  {kind} [{width - 1}:0] {net};"
    return f"  {kind} " + ", ".join(bit(net, i) for i in range(width)) + ";"


out = []
w = out.append
w("`timescale 1ns/1ns")
w("module top;")
w("  reg clk = 0;")
w(declare("reg", "count", WIDTH))
w("  integer vectors = 0, wrong = 0;")
w("`ifdef COUNT")
w("  integer transitions = 0, other = 0;")
w("`endif")
w(f"  initial begin #{FIRST_RISE} clk = 1; forever #{HALF} clk = ~clk; end")
w(f"  initial #{CLEARED_AT} {bus('count', WIDTH)} = {WIDTH}'d0;")
w(f"  always @(negedge clk) {bus('count', WIDTH)} <= #{COUNTER_DELAY} "
  f"{bus('count', WIDTH)} + {WIDTH}'d1;")
nets = ["clk"] + [bit("count", i) for i in range(WIDTH)]
prev = "count"
for k in range(ADDERS):
    for net, width in ((f"s{k}", WIDTH), (f"c{k}", WIDTH + 1), (f"t{k}", WIDTH),
                       (f"g{k}", WIDTH), (f"p{k}", WIDTH)):
        w(declare("wire", net, width))
        nets += [bit(net, i) for i in range(width)]
    w(f"  or  #{GATE_DELAY} ({bit(f'c{k}', 0)}, 1'b0, 1'b0);")
    for i in range(WIDTH):
        a, b = bit(prev, i), bit("count", i)
        t, s, g, p = (bit(f"{n}{k}", i) for n in "tsgp")
        c, co = bit(f"c{k}", i), bit(f"c{k}", i + 1)
        w(f"  xor #{GATE_DELAY} ({t}, {a}, {b});")
        w(f"  xor #{GATE_DELAY} ({s}, {t}, {c});")
        w(f"  and #{GATE_DELAY} ({g}, {a}, {b});")
        w(f"  and #{GATE_DELAY} ({p}, {t}, {c});")
        w(f"  or  #{GATE_DELAY} ({co}, {g}, {p});")
    prev = f"s{k}"
w("`ifdef COUNT")
for n in nets:
    w(f"  always @({n}) if ({n} === 1'b0 || {n} === 1'b1) transitions = transitions + 1;"
      f" else other = other + 1;")
w("`endif")
last, count = bus(prev, WIDTH), bus("count", WIDTH)
w(f"  task check; reg [{WIDTH - 1}:0] expected; begin")
w(f"    expected = {ADDERS + 1} * {count};")
w("    vectors = vectors + 1;")
w(f"    if ({last} !== expected) wrong = wrong + 1;")
w("  end endtask")
w("  always @(negedge clk) check;")
if cycles:
    w(f"  initial begin #{cycles * PERIOD}; check;")
    w(f"    $display(\"vectors=%0d\\nwrong=%0d\\ncount=%0d\\nlast_sum=%0d\", vectors, wrong, "
      f"{count}, {last});")
    w("`ifdef COUNT")
    w("    $display(\"transitions=%0d\\nother=%0d\", transitions, other);")
    w("`endif")
    w("    $finish; end")
else:
    w("  initial $finish;")
w("endmodule")
print("\n".join(out))
