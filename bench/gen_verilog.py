#!/usr/bin/env python3
"""Writes the adder-chain benchmark netlist as structural Verilog.

The same circuit as the simulator's adder benchmark: 64 chained 16-bit
ripple-carry adders of two-input gates with a delay of 10, fed by a 16-bit
counter that counts at each falling clock. With COUNT defined, every net
also counts its value changes (a second run, for the transition count)."""
import sys

ADDERS, WIDTH = 64, 16
PERIOD = 6000 + 18
cycles = int(sys.argv[1]) if len(sys.argv) > 1 else 100
out = []
w = out.append
w("`timescale 1ns/1ns")
w("module top;")
w("  reg clk = 0;")
w(f"  reg [{WIDTH-1}:0] count = 0;")
w("  integer transitions = 0;")
w(f"  always #{PERIOD // 2} clk = ~clk;")
w("  always @(negedge clk) count <= #13 count + 1;")
prev = "count"
for k in range(ADDERS):
    w(f"  wire [{WIDTH-1}:0] s{k}; wire [{WIDTH}:0] c{k}; wire [{WIDTH-1}:0] t{k}, g{k}, p{k};")
    w(f"  assign c{k}[0] = 1'b0;")
    for i in range(WIDTH):
        a, b, c = f"{prev}[{i}]", f"count[{i}]", f"c{k}[{i}]"
        w(f"  xor #10 (t{k}[{i}], {a}, {b});")
        w(f"  xor #10 (s{k}[{i}], t{k}[{i}], {c});")
        w(f"  and #10 (g{k}[{i}], {a}, {b});")
        w(f"  and #10 (p{k}[{i}], t{k}[{i}], {c});")
        w(f"  or  #10 (c{k}[{i+1}], g{k}[{i}], p{k}[{i}]);")
    w("`ifdef COUNT")
    for net in ("s", "c", "t", "g", "p"):
        bits = WIDTH + 1 if net == "c" else WIDTH
        for i in range(bits):
            w(f"  always @({net}{k}[{i}]) transitions = transitions + 1;")
    w("`endif")
    prev = f"s{k}"
w(f"  initial begin #{cycles * PERIOD}; $display(\"transitions=%0d\", transitions); $finish; end")
w("endmodule")
print("\n".join(out))
