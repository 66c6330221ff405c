// The processor's building blocks: instruction register and decoder, register
// comparator, the gate-level adder, subtracter and ALU, the 16-bit adder, the
// register blocks and register file, and the memory with its program ROM.
// Each is a module function called while the circuit is built: it places its
// module box, declares its internal wires, then places its parts in a fixed
// order, which fixes wire and component numbering. No run-time code here.
// Every placement's descriptor is a child of the module's own descriptor.
#ifndef TOVRIN_CIRCUIT_BLOCKS_H
#define TOVRIN_CIRCUIT_BLOCKS_H

#include "tovrin_signal.h"

// ---- Instruction word ------------------------------------------------------
// bits 15-14 class (00 alu, 01 ld, 10 st, 11 branch), 13-11 destination or
// branch condition, 10 flag update, 9-7 operation, 6 immediate, 5-3 rs1,
// 2-0 rs2; 7-0 byte constant of setlo/sethi, 10-0 branch offset.

//            +----+
//   reset  --| IR |-- out (16)   instruction register: loads `in` at each
//   clock  --|    |              rising edge of NOT clock OR stall (the
//   stall  --|    |              falling clock edge unless stalled); reset
//   in (16)--|    |              ONE clears it and holds it cleared.
//            +----+              20 components, 2 wires.
void IR(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& in, const Signal& out);

//            +--------------------+
//   IR (16)--| InstructionDecoder |-- alu        class 00
//            |                    |-- ld         class 01
//            |                    |-- st         class 10
//            |                    |-- branch     class 11
//            |                    |-- sethi      class 00, operation 11x
//            |                    |-- setlo      class 00, operation 10x
//            |                    |-- hilo       sethi OR setlo
//            |                    |-- psr        class 00 AND bit 10
//            |                    |-- immediate  bit 6, any class
//            +--------------------+  10 components, 10 wires.
void InstructionDecoder(const SD& coord, const Signal& IR, const Signal& alu, const Signal& ld,
                        const Signal& st, const Signal& branch, const Signal& sethi,
                        const Signal& setlo, const Signal& hilo, const Signal& psr,
                        const Signal& immediate);

//            +--------+
//   a (3)  --| Equals |-- equals   ONE when a = b, ZERO once a known bit pair
//   b (3)  --|        |            differs, XXX otherwise.
//            +--------+            5 components, 3 wires.
void Equals(const SD& coord, const Signal& a, const Signal& b, const Signal& equals);

// ---- Arithmetic --------------------------------------------------------------

//            +-------+
//   cin    --| Adder |-- cout      one-bit full adder of gates (the library's
//   a      --|       |-- sum       n-bit Adder takes three parameters).
//   b      --|       |             6 components, 3 wires.
//            +-------+
void Adder(const SD& coord, const Signal& cin, const Signal& a, const Signal& b, const Signal& cout,
           const Signal& sum);

//            +------------+
//   cin    --| Subtracter |-- cout   one-bit full subtracter: s = a - b - cin,
//   a      --|            |-- s      cout the borrow out.
//   b      --|            |          8 components, 5 wires.
//            +------------+
void Subtracter(const SD& coord, const Signal& cin, const Signal& a, const Signal& b,
                const Signal& cout, const Signal& s);

//            +--------------+
//   cin    --| ALUComponent |-- cout   one ALU bit slice; c: 00 add, 01 subtract,
//   a      --|              |-- s      10 and, 11 or. cout is the borrow when
//   b      --|              |          c bit 0 is 1, else the carry.
//   c (2)  --|              |          19 components, 14 wires.
//            +--------------+
void ALUComponent(const SD& coord, const Signal& cin, const Signal& a, const Signal& b,
                  const Signal& c, const Signal& cout, const Signal& s);

//            +-----+
//   a (16) --| ALU |-- out (16)   c: 000 a+b, 001 a-b, 010 a AND b, 011 a OR b,
//   b (16) --|     |-- N          10x setlo (a high byte, b low byte),
//   c (3)  --|     |-- Z          11x sethi (b low byte, then 0x00).
//            +-----+              N = out bit 15, Z = NOR of out.
//                                 309 components, 272 wires.
void ALU(const SD& coord, const Signal& a, const Signal& b, const Signal& c, const Signal& out,
         const Signal& N, const Signal& Z);

//            +------+
//   a (16) --| Plus |-- out (16)  a + b modulo 2^16, ripple carry, carry in 0.
//   b (16) --|      |             97 components, 64 wires.
//            +------+
void Plus(const SD& coord, const Signal& a, const Signal& b, const Signal& out);

// ---- Register blocks ---------------------------------------------------------

//            +-------+
//   in (3) --| Link3 |-- out (3)     one buffer per wire.
//            +-------+               4 components, no wires.
void Link3(const SD& coord, const Signal& in, const Signal& out);

//            +--------+
//   in (16)--| Link16 |-- out (16)   one buffer per wire.
//            +--------+              17 components, no wires.
void Link16(const SD& coord, const Signal& in, const Signal& out);

//            +-------+
//   in (16)--| Reg16 |-- out (16)    sixteen D flip-flops: each rising edge of
//   load   --|       |               load stores in; reset ONE clears and holds.
//   reset  --|       |               17 components, no wires.
//            +-------+
void Reg16(const SD& coord, const Signal& in, const Signal& load, const Signal& reset,
           const Signal& out);

//              +-----------+
//   reset    --| Registers |-- Reg7 (16)   register file: r1..r7 written at the
//   clock    --|           |-- ...         rise of clock AND load AND
//   load     --|           |-- Reg1 (16)   (select = k); r0 is sixteen
//   select(3)--|           |-- Reg0 (16)   constant-0 wires; reset ONE clears
//   data (16)--|           |               r1..r7. No read ports.
//              +-----------+               144 components, 15 wires.
void Registers(const SD& coord, const Signal& reset, const Signal& clock, const Signal& load,
               const Signal& select, const Signal& data, const Signal& Reg7, const Signal& Reg6,
               const Signal& Reg5, const Signal& Reg4, const Signal& Reg3, const Signal& Reg2,
               const Signal& Reg1, const Signal& Reg0);

// ---- Memory ------------------------------------------------------------------

//               +--------+
//   MReq      --| Memory |-- DataOut (16)   Addr bit 6 ZERO: 64-word program ROM,
//   Read      --|        |                  ONE: 64-word RAM of two byte halves;
//   Addr (16) --|        |                  bits 5-0 the word. DataOut is the
//   DataIn (16)-|        |                  word read while MReq AND Read, else
//               +--------+                  DataIn. 61 components, 39 wires.
void Memory(const SD& coord, const Signal& MReq, const Signal& Read, const Signal& Addr,
            const Signal& DataIn, const Signal& DataOut);

// The bytes of a ROM image: 64 words, word i is byte 2i (high) and byte
// 2i+1 (low).
const int romImageBytes = 128;

// Fills program with the processor's program, the ROM image that Memory
// places: the place to put a program of one's own.
void romProgram(unsigned char program[romImageBytes]);

// Memory with romImage in its ROM in place of the processor's program:
// Memory calls it with the program, a test with a program of its own. The
// ROM copies the image; the parts and wires are Memory's, in its order.
void MemoryWithRom(const SD& coord, const Signal& MReq, const Signal& Read, const Signal& Addr,
                   const Signal& DataIn, const Signal& DataOut, const unsigned char* romImage);

//            +----------+
//   MREQ   --| MemAddr1 |-- enTriROM     MREQ AND Read AND NOT A6.
//   Read   --|          |                3 components, 1 wire.
//   A6     --|          |
//            +----------+
void MemAddr1(const SD& coord, const Signal& MREQ, const Signal& Read, const Signal& A6,
              const Signal& enTriROM);

//            +----------+
//   MREQ   --| MemAddr2 |-- RW           NOT Read (RAM write strobe)
//   Read   --|          |-- enRAM        MREQ AND A6 (RAM write enable)
//   A6     --|          |-- enTriRAM     MREQ AND Read AND A6
//            +----------+                5 components, 1 wire.
void MemAddr2(const SD& coord, const Signal& MREQ, const Signal& Read, const Signal& A6,
              const Signal& RW, const Signal& enRAM, const Signal& enTriRAM);

#endif
