// The processor's memory: the 64-word program ROM, a 64-word RAM made of two
// byte-wide halves, the address decoding and the tri-state data bus.
#include <cstring>

#include "blocks.h"
#include "tovrin.h"

void MemAddr1(const SD& coord, const Signal& MREQ, const Signal& Read, const Signal& A6,
              const Signal& enTriROM) {
    Module(coord, "MemAddr1", (MREQ, Read, A6), enTriROM);

    Signal nA6(1, "nA6");

    Not(SD(coord, "aa"), A6, nA6);
    And(SD(coord, "ba"), (MREQ, Read, nA6), enTriROM);
}

void MemAddr2(const SD& coord, const Signal& MREQ, const Signal& Read, const Signal& A6,
              const Signal& RW, const Signal& enRAM, const Signal& enTriRAM) {
    Module(coord, "MemAddr2", (MREQ, Read, A6), (RW, enRAM, enTriRAM));

    Signal RW_temp(1, "RW_temp");

    Or(SD(coord, "aa"), Read, RW_temp);
    Not(SD(coord, "aa"), RW_temp, RW);
    And(SD(coord, "ba"), (MREQ, A6), enRAM);
    And(SD(coord, "ca"), (MREQ, Read, A6), enTriRAM);
}

// Exactly one driver group owns DataOut at a time: the pass-through of DataIn
// unless a read is under way, else the ROM or the RAM word by address bit 6.
// The pass-through buffers are placed before the ROM's: the bus ownership
// hand-over between the groups depends on that order.
void MemoryWithRom(const SD& coord, const Signal& MReq, const Signal& Read, const Signal& Addr,
                   const Signal& DataIn, const Signal& DataOut, const unsigned char* romImage) {
    Module(coord, "Memory", (MReq, Read, Addr, DataIn), DataOut);

    Signal RW(1, "RW");
    Signal Ram2Out(8, "Ram2Out");
    Signal RomOut(16, "RomOut");
    Signal enTriROM(1, "enTriROM");
    Signal enRAM(1, "enRAM");
    Signal enTriLink(1, "enTriLink");
    Signal Ram1Out(8, "Ram1Out");
    Signal enTriRAM(1, "enTriRAM");

    // RAM control, from bit 0 up: read address, write address, strobe, enable.
    Rom(SD(coord, "aa-ea"), Addr.sub(5, 0), RomOut, 64, 16, romImage);
    Ram(SD(coord, "ad-ed"), (enRAM, RW, Addr.sub(5, 0), Addr.sub(5, 0)), DataIn.sub(15, 8), Ram1Out,
        64, 8, 6, 1, 1);
    Ram(SD(coord, "af-ef"), (enRAM, RW, Addr.sub(5, 0), Addr.sub(5, 0)), DataIn.sub(7, 0), Ram2Out,
        64, 8, 6, 1, 1);
    Nand(SD(coord, "aa"), (MReq, Read), enTriLink);
    MemAddr1(SD(coord, "fa"), MReq, Read, Addr[6], enTriROM);
    MemAddr2(SD(coord, "fd"), MReq, Read, Addr[6], RW, enRAM, enTriRAM);
    for (int i = 15; i >= 0; i--) Tsb(SD(coord, "ab-eb"), DataIn[i], enTriLink, DataOut[i]);
    for (int i = 15; i >= 0; i--) Tsb(SD(coord, "ab-eb"), RomOut[i], enTriROM, DataOut[i]);
    for (int j = 7; j >= 0; j--) Tsb(SD(coord, "ae-ee"), Ram1Out[j], enTriRAM, DataOut[j + 8]);
    for (int j = 7; j >= 0; j--) Tsb(SD(coord, "ae-ee"), Ram2Out[j], enTriRAM, DataOut[j]);
}

void romProgram(unsigned char program[romImageBytes]) {
    // Word i is byte 2i (high) and byte 2i+1 (low). Words 0-6 setlo r1..r7
    // with 0C C0 30 01 02 03 04, words 11-15 add r1 = r2 + r3 and r4..r7 +=
    // r1, word 32 a never-taken branch (FFFE), every other word the
    // no-operation.
    memset(program, 0, romImageBytes);
    static const unsigned char head[14] = {0x0A, 0x0C, 0x12, 0xC0, 0x1A, 0x30, 0x22,
                                           0x01, 0x2A, 0x02, 0x32, 0x03, 0x3A, 0x04};
    static const unsigned char adds[10] = {0x08, 0x13, 0x20, 0x21, 0x28,
                                           0x29, 0x30, 0x31, 0x38, 0x39};
    memcpy(program + 0, head, sizeof head);
    memcpy(program + 22, adds, sizeof adds);
    program[64] = 0xFF;
    program[65] = 0xFE;
}

void Memory(const SD& coord, const Signal& MReq, const Signal& Read, const Signal& Addr,
            const Signal& DataIn, const Signal& DataOut) {
    // The ROM keeps its own copy, so the image need only live during this
    // call.
    unsigned char program[romImageBytes];
    romProgram(program);
    MemoryWithRom(coord, MReq, Read, Addr, DataIn, DataOut, program);
}
