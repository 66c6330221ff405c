#!/usr/bin/env python3
"""The adder chain on tovrin and on Icarus Verilog, the same work on both.

    compare.py <build/bench folder>      (bench/run calls it)

Environment: CYCLES (100) clock cycles, RUNS (5) timed runs of each side,
VECTOR_RUNS (1) runs of the vector-net netlist (0 leaves that row out).

Both sides simulate the same gates with the same delays (bench/gen_verilog.py
matches the clock, the counter and the gates to tovrin_bench's circuit), run
to the same stop time, apply the same count values 0 to CYCLES and check
every one of them: the last adder must hold 65 times the count. Any wrong
sum, or a difference in vectors or final count, fails the comparison.

Times are the best of RUNS runs taken in turns (tovrin, Icarus, tovrin, ...),
as user CPU time and wall time. tovrin's time is its iteration loop on the
real simulator (tovrin_bench_uncounted); its build and start-up are reported
apart. Icarus's time is the vvp process less the load of the same netlist
with no simulated time, which is reported apart.

Transitions are counted by one rule on both sides, in separate runs that are
not timed: the changes of a wire to ZERO or ONE (tovrin's counting build) and
of a net to 0 or 1 (the netlist built with COUNT). tovrin's changes to XXX,
the first step of each of its changes, are reported apart.

The floor the event queue sets: the counting build logs every insertion and
removal of the same run, and tovrin_bench_uncounted replays the log on a
fresh queue of the engine's code (the same operations in the same order
build the same trees; every removal is checked against the logged run's), in
the same turns. That time is part of tovrin's run loop that no change
keeping the queue and its order can take away."""
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def keys(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


def timed(cmd):
    """Runs cmd; returns its key=value output, user CPU seconds and wall seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    t0 = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    wall = time.perf_counter() - t0
    user = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
    return r.returncode, keys(r.stdout), user, wall


def main():
    bench = sys.argv[1]
    cycles = int(os.environ.get("CYCLES", "100"))
    runs = int(os.environ.get("RUNS", "5"))
    vector_runs = int(os.environ.get("VECTOR_RUNS", "1"))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        def netlist(name, *args, defines=()):
            v = os.path.join(work, name + ".v")
            with open(v, "w") as f:
                subprocess.run([sys.executable, os.path.join(HERE, "gen_verilog.py"), *args],
                               stdout=f, check=True)
            out = os.path.join(work, name)
            subprocess.run(["iverilog", *("-D" + d for d in defines), "-o", out, v], check=True)
            return out

        scalar = netlist("scalar", str(cycles))
        counting = netlist("counting", str(cycles), defines=["COUNT"])
        load = netlist("load", "0")
        vector = netlist("vector", "--vector", str(cycles)) if vector_runs else None

        # The untimed counting runs.
        _, ours_count, _, _ = timed([os.path.join(bench, "tovrin_bench"), "adders", str(cycles)])
        _, iv_count, _, _ = timed(["vvp", "-n", counting])
        queue_log = os.path.join(work, "queue.log")
        subprocess.run([os.path.join(bench, "tovrin_bench"), "queue-log", str(cycles), queue_log],
                       stdout=subprocess.DEVNULL, check=True)

        best = {}

        def keep(name, user, wall):
            u, w = best.get(name, (float("inf"), float("inf")))
            best[name] = (min(u, user), min(w, wall))
        startup = float("inf")

        def outcome(side, k):
            if k.get("wrong") != "0":
                failures.append(f"{side}: {k.get('wrong', '?')} wrong sums")
            return k.get("vectors"), k.get("count")

        seen = set()
        for _ in range(runs):
            _, k, _, _ = timed([os.path.join(bench, "tovrin_bench_uncounted"), "adders",
                                str(cycles)])
            seen.add(("tovrin",) + outcome("tovrin", k))
            keep("tovrin", float(k["user_seconds"]), float(k["seconds"]))
            startup = min(startup, float(k["startup_seconds"]))
            _, k, user, wall = timed(["vvp", "-n", scalar])
            seen.add(("Icarus",) + outcome("Icarus, scalar nets", k))
            keep("Icarus process", user, wall)
            _, _, user, wall = timed(["vvp", "-n", load])
            keep("Icarus load", user, wall)
            rc, k, _, _ = timed([os.path.join(bench, "tovrin_bench_uncounted"), "queue-replay",
                                 queue_log, "1"])
            if rc != 0 or k.get("queue_wrong") != "0":
                failures.append("the queue's replay took other events than the run")
            keep("queue", float(k.get("queue_user_seconds", "inf")), float("nan"))
        for _ in range(vector_runs):
            _, k, user, wall = timed(["vvp", "-n", vector])
            seen.add(("Icarus",) + outcome("Icarus, vector nets", k))
            keep("Icarus vector process", user, wall)
        for side, k in (("tovrin counting", ours_count), ("Icarus counting", iv_count)):
            seen.add((side.split()[0],) + outcome(side, k))

    outcomes = {s[1:] for s in seen}
    if len(outcomes) != 1:
        failures.append("the sides differ in vectors or final count: "
                        + ", ".join(map(str, sorted(seen, key=str))))
    vectors, count = min(outcomes, key=str)
    vectors = int(vectors or 0)

    pu, pw = best["Icarus process"]
    lu, lw = best["Icarus load"]
    best["Icarus"] = (pu - lu, pw - lw)
    if vector_runs:
        vu, vw = best["Icarus vector process"]
        best["Icarus vector"] = (vu - lu, vw - lw)

    print(f"adder chain: 64 chained 16-bit adders, {vectors} input vectors (count 0 to {count}),"
          f" every sum checked; best of {runs} runs in turns")
    print(f"{'':40} {'user s':>9} {'wall s':>9} {'vectors/s':>10}")

    def row(label, name, rate=True):
        u, w = best[name]
        vs = f"{vectors / u:10.1f}" if rate else ""
        print(f"{label:40} {u:9.3f} {w:9.3f} {vs:>10}")

    row("tovrin, run loop", "tovrin")
    row("Icarus Verilog, scalar nets, run", "Icarus")
    tu, tw = best["tovrin"]
    iu, iw = best["Icarus"]
    print(f"{'ratio, vectors/s tovrin over Icarus':40} {iu / tu:9.2f} {iw / tw:9.2f}")
    print(f"{'  apart: tovrin build and start-up':40} {'':9} {startup:9.3f}")
    qu = best["queue"][0]
    print(f"{'  of the run loop: the event queue alone':40} {qu:9.3f} {'':9} "
          f"{100 * qu / tu:9.0f}%")
    print(f"{'  6 times Icarus needs a run loop of':40} {iu / 6:9.3f}")
    row("  apart: Icarus load (vvp, no sim time)", "Icarus load", rate=False)
    row("  Icarus process, load included", "Icarus process", rate=False)
    if vector_runs:
        runs_label = "1 run" if vector_runs == 1 else f"best of {vector_runs}"
        row(f"Icarus, vector nets, run ({runs_label})", "Icarus vector")
    print(f"{'transitions, changes to 0 or 1: tovrin':40} "
          f"{int(ours_count['definite_transitions']):>19,}")
    print(f"{'                                Icarus':40} {int(iv_count['transitions']):>19,}")
    print(f"{'  apart: tovrin changes to XXX':40} {int(ours_count['xxx_transitions']):>19,}")
    print(f"{'  apart: tovrin changes applied, all':40} {int(ours_count['transitions']):>19,}")
    for f in failures:
        print("FAILED:", f)
    print("sums: " + ("WRONG" if failures else f"all {vectors} right on both sides"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
