// Bad circuits through the real entry point: every construction check of the
// library and the kernel, one bad construction per row, built by the
// fixture rely_bad (the case named by TOVRIN_BAD_CASE) and run under -X with a
// stop time. Each row's standard error is compared exactly, with its exit
// status. Small components stop at once inside the build; medium and large
// ones count the error and the driver stops after the build. The key help
// comes first on standard output whatever happens.
//
// Not repeated here, since other tests already run them through the real
// executable: the tri-state buffer's width check and the counted Mux and
// Register checks (tests/components/gates_test.cpp) and the slice beyond
// the source's end (tests/kernel/cli_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

const char* fatal1 = "1 Fatal Diagnostic(s)--Can't Continue.\n";

struct Row {
    const char* name;  // TOVRIN_BAD_CASE
    int status;        // exit status
    std::string stderrText;
};

std::string counted(const std::string& message) { return message + fatal1; }

// clang-format off
const Row rows[] = {
    // ---- Gates: stop at once ------------------------------------------------------
    {"and_out_empty", 1,
     "ERROR -- And with out.length == 0 at ba  length error:  in.length = 3 out.length = 0\n"},
    {"and_in_empty", 1,
     "ERROR -- And (vector) with in.length == 0 at ba  length error:  in.length = 0"
     " out.length = 2\n"},
    {"and_not_divisible", 1,
     "ERROR -- And (vector) with inputs not divisible over outputs at ba length error: "
     " in.length = 5 out.length = 2\n"},
    {"and_two_inputs", 1,
     "ERROR -- And (vector) component at ba length error:  in1.length = 2 in2.length = 3"
     " out.length = 2\n"},
    {"or_out_empty", 1,
     "ERROR -- Or with out.length == 0 at ba  length error:  in.length = 3 out.length = 0\n"},
    {"or_in_empty", 1,
     "ERROR -- Or (vector) with in.length == 0 at ba  length error:  in.length = 0"
     " out.length = 2\n"},
    {"or_not_divisible", 1,
     "ERROR -- Or (vector) with inputs not divisible over outputs at ba length error: "
     " in.length = 7 out.length = 3\n"},
    {"or_two_inputs_one_wide", 1,
     "ERROR -- Or (vector) component at ba length error:  in1.length = 1 in2.length = 3"
     " out.length = 2\n"},
    {"or_two_inputs_equal", 1,
     "ERROR -- Or (vector) component at ba length error:  in1.length = 2 in2.length = 2"
     " out.length = 3\n"},
    {"nand_out_empty", 1,
     "ERROR -- Nand with out.length == 0 at ba  length error:  in.length = 2 out.length = 0\n"},
    {"nor_out_empty", 1,
     "ERROR -- Nor with out.length == 0 at ba  length error:  in.length = 2 out.length = 0\n"},
    {"xor_out_empty", 1,
     "ERROR -- Xor with out.length == 0 at ba  length error:  in.length = 2 out.length = 0\n"},
    {"xnor_out_empty", 1,
     "ERROR -- Xnor with out.length == 0 at ba  length error:  in.length = 2 out.length = 0\n"},
    {"compare_narrow", 1,
     "ERROR -- MultiLevelCompare at ba length error:  in.length = 1 out.length = 1\n"},
    {"compare_out_empty", 1,
     "ERROR -- MultiLevelCompare at ba length error:  in.length = 2 out.length = 0\n"},
    {"iand_out_empty", 1,
     "ERROR -- Iand with out.length == 0 at ba  length error:  inTrue.length = 1"
     " inComplement.length = 2 out.length = 0\n"},
    {"inand_out_empty", 1,
     "ERROR -- Inand with out.length == 0 at ba  length error:  inTrue.length = 1"
     " inComplement.length = 2 out.length = 0\n"},
    {"cior_out_empty", 1,
     "ERROR -- CiOr with out.length == 0 at ba  length error:  inTrue.length = 1"
     " inComplement.length = 2 out.length = 0\n"},
    {"cinor_out_empty", 1,
     "ERROR -- CiNor with out.length == 0 at ba  length error:  inTrue.length = 1"
     " inComplement.length = 2 out.length = 0\n"},
    {"not_widths", 1, "ERROR -- Not (vector) at ba length error:  in.length = 2 out.length = 3\n"},

    // ---- Stimulus parts and probes: stop at once ---------------------------------------
    {"switch_init_empty", 1,
     "ERROR -- Switch at ba length error:  out.length = 2 init.length = 0\n"},
    {"switch_out_empty_no_label", 1,
     "Signal :: operator[] subscript out of range--\n  -- Signal = sw sub = 0\n"},
    {"pulser_out_empty", 1,
     "ERROR -- Pulser at ba length error:  out.length = 0 init.length = 1\n"},
    {"pulser_too_early", 1,
     "ERROR -- Pulser at ba time error:  duration = -5 should not be below -4\n"},
    {"poweron_out_empty", 1,
     "ERROR -- PowerOn at ba length error:  out.length = 0 init.length = 1\n"},
    {"poweron_negative", 1,
     "ERROR -- PowerOn at ba time error:  time = -30 should not be below -4\n"},
    {"clock_init_empty", 1,
     "ERROR -- Clock at ba length error:  out.length = 1 init.length = 0\n"},
    {"clock_duration", 1,
     "ERROR -- Clock at ba time error:  duration = -20 should not be below -4\n"},
    {"clock_offset", 1, "ERROR -- Clock at ba time error:  offset = -5 should not be below -4\n"},
    {"clock_period", 1,
     "ERROR -- Clock at ba time error:  period = -50 should not be below -4\n"},
    {"clock_rest_phase", 1,
     "ERROR -- Clock at ba time error:  period - duration = -5 should not be below -4\n"},
    {"stop_in_empty", 1, "ERROR -- Stop at ba length error:  in.length = 0\n"},
    {"probe_no_partitions", 1,
     "ERROR--Partitioned Probe at ba with no partitionSize list, in.length = 16"
     " -- can't continue.\n"},
    {"probe_row_too_wide", 1,
     "ERROR -- ProbeH at ba length error:  in.length = 76 should be at most 75\n"},
    // The byte probes are checked at their first drawing, after the build.
    {"byte_probe_narrow", 1,
     "There are 1 components.\nThere are 2 signals.\n"
     "ERROR -- Probe8 at ba length error: cannot has more than 8 inputs ,you have 4 inputs \n"},
    {"byte_probe_row_wide", 1,
     "There are 1 components.\nThere are 2 signals.\n"
     "ERROR -- Probe8 at ba length error: cannot has more than 8 inputs ,you have 9 inputs \n"},

    // ---- Storage, arithmetic, memories, text outputs: counted ------------------------
    {"dff_widths", 1,
     counted("I/O length error--Dff() at ba in.length = 3 out.length = 1 should be 4 & 1.\n")},
    {"jkff_widths", 1,
     counted("I/O length error--Jkff() at ba in.length = 5 out.length = 1 should be 5 & 2.\n")},
    {"gate_widths", 1,
     counted("I/O length error--Gate() at ba in.length = 2 out.length = 2 should be 2 & 1.\n")},
    {"counter_narrow", 1,
     counted("I/O length error--Counter() at ba in.length = 1 out.length = 4"
             " should be 2 or more.\n")},
    {"bit_register_control", 1,
     counted("Signal length error for AddressibleRegister  at ba clear, set, enable, write,"
             " bitIn or bitOut more than a single bit.\n")},
    {"bit_register_address", 1,
     counted("Signal length error for AddressibleRegister  at ba Read/Write Address or Output"
             " lengths do not agree.\n")},
    // One call failing both tests counts two errors.
    {"bit_register_both", 1,
     "Signal length error for AddressibleRegister  at ba clear, set, enable, write,"
     " bitIn or bitOut more than a single bit.\n"
     "Signal length error for AddressibleRegister  at ba Read/Write Address or Output"
     " lengths do not agree.\n"
     "2 Fatal Diagnostic(s)--Can't Continue.\n"},
    {"adder_widths", 1,
     counted("I/O length error--Adder ADD at ba dataIn.length = 7 out.length = 4\n")},
    {"increment_narrow", 1,
     counted("I/O length error--Increment  at ba in.length = 3 out.length = 4\n")},
    {"mux_wide_select", 1,
     counted("I/O length error--Mux  at ba dataIn.length = 16 controlIn.length = 31"
             " out.length = 8\n")},
    {"decoder_widths", 1,
     counted("I/O length error--Decoder  at ba dataIn.length = 3 controlIn.length = 1"
             " out.length = 7\n")},
    {"encoder_widths", 1,
     counted("I/O length error--Encoder  at ba dataIn.length = 8 out.length = 3"
             " valid.length = 2\n")},
    {"rom_address", 1,
     counted("I/O length error--Rom  at ba in.length = 5 words = 64 out.length = 8"
             " bitsPerWord = 8 allocatedBytesPerWord = 1\n")},
    {"ram_control", 1,
     counted("Error--Ram M at ba: I/O length error\n"
             " dataIn.length = 8 should match: 8\n"
             " controlIn.length = 13 should match: 14\n"
             " out.length = 8 should match: 8\n")},
    {"register_file_widths", 1,
     counted("Error--RegisterFile  at ba: I/O length error\n"
             " dataIn.length = 4 should match: 8\n"
             " controlIn.length = 14 should match: 11\n"
             " out.length = 16 should match: 16\n")},
    {"stderr_width", 1, counted("I/O length error--Stderr() at ba in.length = 9 should be 10.\n")},
    {"intout_control", 1,
     counted("I/O length error--IntOut() at ba control.length = 3 should be 2.\n")},
    {"intout_wide", 1,
     counted("I/O length error--IntOut() at ba data.length = 65 should be at most 64.\n")},
    {"hexout_control", 1,
     counted("I/O length error--HexOut() at ba control.length = 1 should be 2.\n")},

    // ---- Kernel: subscripts stop at once, slices are counted ----------------------------
    {"subscript_high", 1, "Signal :: operator[] subscript out of range--\n  -- Signal = s sub = 4\n"},
    {"subscript_negative", 1,
     "Signal :: operator[] subscript out of range--\n  -- Signal = s sub = -1\n"},
    {"slice_negative", 1,
     counted("Signal member sub(int,int)--bad range: -2,1\nSource length = 4\n")},
    {"slice_huge", 1,
     counted("Signal member sub(int,int)--bad range: 0,2000000000\nSource length = 4\n")},

    // ---- Not an error: programmed times down to -4 --------------------------------
    // A pulser of duration -1 and a clock whose rest phase is -4.
    {"early_times", 0, "There are 2 components.\nThere are 4 signals.\n"},

    // ---- Not an error: undriven inputs warn and the run goes on -----------------------
    // An AND of an undriven wire and a clock, a tri-state buffer with an
    // undriven control input, a probe on the AND; the run ends at -T 100.
    {"undriven", 0,
     "There are 4 components.\nThere are 7 signals.\n"
     "Warning -- signal[2] a[0] has no driver, cmp = 0 And at ba has unconnected DATA input,"
     " position = 1\n"
     "Warning -- signal[3] has no driver, cmp = 1 Tsb at bb has unconnected CONTROL input,"
     " position = 0\n"
     "There are 2 inputUnconnectedWarnings\n"
     "Time = 0  Probe for Y at bc  Value = UNINITIALIZED\n"
     "Time = 0  Probe for Y at bc  Value = UNINITIALIZED\n"
     "Time = 17  Probe for Y at bc  Value = XXX\n"
     "Time = 20  Probe for Y at bc  Value = ZERO\n"
     "Time = 29  Probe for Y at bc  Value = HIZ\n"
     "Time = 31  Probe for Y at bc  Value = XXX\n"
     "Time = 58  Probe for Y at bc  Value = HIZ\n"
     "Time = 60  Probe for Y at bc  Value = XXX\n"
     "Time = 63  Probe for Y at bc  Value = ZERO\n"
     "Time = 97  Probe for Y at bc  Value = HIZ\n"
     "Time = 99  Probe for Y at bc  Value = XXX\n"},
};
// clang-format on

TEST(BadCircuits, EachCheckThroughTheEntryPoint) {
    const std::string help = readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout");
    const std::string fixture = std::string(TOVRIN_FIXTURE_DIR) + "/fixture_rely_bad";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string out, err;
        // A check that let a bad circuit through would run on: the stop
        // time and the timeout end it with another status.
        int status =
            runCommand(std::string("TOVRIN_BAD_CASE=") + r.name + " " + fixture + " -X -T 100",
                       &out, &err, 20);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(err, r.stderrText);
        EXPECT_EQ(out, help);
    }
}

}  // namespace
