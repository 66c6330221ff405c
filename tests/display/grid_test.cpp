// The schematic grid: position strings to tiles, as laid out at the start
// of a run, and the handling of malformed position strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/grid.h"
#include "display/icons.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"

struct Tile {
    int x, y, w, h;
    bool operator==(const Tile& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

static std::vector<std::string> positions;

// Places one empty cell per position string, then reads back every tile.
static std::vector<Tile> layOut(const std::vector<std::string>& p, std::string* err = nullptr) {
    positions = p;
    std::string e = captureStderr([] {
        buildCircuit([] {
            for (const std::string& s : positions)
                addStandardComponent(nullptr, spaceIcon, "", SD(s.c_str()), noWires(), noWires(),
                                     noWires());
        });
    });
    if (err) *err = e;
    std::vector<Tile> tiles;
    for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
        const ScreenTile& t = phaseTwo->tile[c];
        tiles.push_back({t.x, t.y, t.w, t.h});
    }
    return tiles;
}

static void expectTiles(const std::vector<Tile>& got, const std::vector<Tile>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].w, want[i].w);
        EXPECT_EQ(got[i].h, want[i].h);
    }
}

TEST(Grid, NestedGridsAndSharedCells) {
    expectTiles(layOut({"aa", "bc", "bc.aa", "bc.ab", "bc.ab"}),
                {
                    //   x          y          w          h
                    {0, 0, 5592405, 8388607},
                    {11184810, 8388607, 5592405, 8388607},
                    {11184810, 8388607, 2796202, 8388607},
                    {13981012, 8388607, 2796202, 4194303},
                    {13981012, 12582910, 2796202, 4194303},
                });
}

TEST(Grid, ThreeComponentsShareARange) {
    // In single precision the range's height comes to 16,777,214.
    expectTiles(layOut({"ab-eb", "ab-eb", "ab-eb"}), {
                                                         {0, 0, 16777215, 5592404},
                                                         {0, 5592404, 16777215, 5592404},
                                                         {0, 11184809, 16777215, 5592404},
                                                     });
}

TEST(Grid, UnusedLettersStillTakeTheirPlace) {
    // aa and ad make four columns; "1z" puts its row before a.
    std::vector<Tile> t = layOut({"aa", "ad"});
    EXPECT_EQ(t[1].x, 12582911);
    EXPECT_EQ(t[1].w, 4194303);
    t = layOut({"aa", "1a"});
    const int rows = 'a' - '1' + 1;
    EXPECT_EQ(t[1].y, 0);
    EXPECT_EQ(t[0].y, int(float(rows - 1) * 16777215.0f / float(rows)));
    EXPECT_EQ(t[0].h, int(16777215.0f / float(rows)));
}

TEST(Grid, CellAndRangeNameDifferentChildren) {
    std::vector<Tile> t = layOut({"aa.ba", "aa.bb", "aa-ab.ba", "bb"});
    // aa's grid holds ba and bb; aa-ab's grid holds ba alone.
    EXPECT_EQ(t[0].w, t[1].w);
    EXPECT_EQ(t[0].w * 2 + 1, 8388607);
    EXPECT_EQ(t[2].x, 0);
    EXPECT_EQ(t[2].w, 16777215);
}

TEST(Grid, MoreFieldsThanLevels) {
    std::vector<Tile> t = layOut({"aa.aa-ab.ab", "aa.aa-ab.aa", "ba"});
    EXPECT_EQ(t[0].x, t[1].x + t[1].w);
    EXPECT_EQ(t[0].y, 0);
}

TEST(Grid, ManyComponentsShareOneFullHeightCell) {
    // (s - 1) * ht passes 32 bits from the 130th slice of a full-height cell.
    std::vector<std::string> p(200, "aa");
    std::vector<Tile> t = layOut(p);
    EXPECT_EQ(t[0].h, 83886);
    EXPECT_EQ(t[129].y, int(129LL * 16777215 / 200));
    EXPECT_EQ(t[199].y, 16693328);
    for (int i = 1; i < 200; i++) EXPECT_GT(t[i].y, t[i - 1].y) << i;
}

TEST(Grid, EmptyPositionStringIsTheWholeWorld) {
    std::string err;
    std::vector<Tile> t = layOut({"", "", "ab"}, &err);
    EXPECT_EQ(err.substr(err.find("Screen")),
              "Screen_cell string has zero length.\nScreen_cell string has zero length.\n");
    expectTiles({t[0], t[1]}, {{0, 0, 16777215, 8388607}, {0, 8388607, 16777215, 8388607}});
}

TEST(Grid, EmptyFieldsAreReportedAndPassedOver) {
    struct Row {
        const char* position;
        const char* same;  // lays out like this string
        const char* message;
    } rows[] = {
        // position   same      message lines
        {".aa", "aa", "Length zero field in schematic cell designation: .aa\n"},
        {"ab..bb", "ab.bb", "Length zero field in schematic cell designation: ab..bb\n"},
        {"ab.", "ab", "Length zero field in schematic cell designation: ab.\n"},
        {"..ab", "ab",
         "Length zero field in schematic cell designation: ..ab\n"
         "Length zero field in schematic cell designation: ..ab\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        std::string err;
        std::vector<Tile> bad = layOut({"ba", "cc.ab", r.position}, &err);
        EXPECT_EQ(err.substr(err.find("Length")), r.message);
        std::vector<Tile> good = layOut({"ba", "cc.ab", r.same});
        EXPECT_TRUE(bad[2] == good[2]);
    }
}

TEST(Grid, FieldsOfOtherLengthsAreReadWithinTheirLength) {
    struct Row {
        const char* position;
        const char* same;
    } rows[] = {
        // position    lays out like
        {"b", "bb"},           // one letter: its column repeats its row
        {"bc-", "bc"},         // a range without its last cell ends at its first
        {"bc-d", "bc-dc"},     // a missing last column repeats the first
        {"ab-cdef", "ab-cd"},  // letters past the fifth are not read
        {"cd-ab", "ab-cd"},    // a backwards range covers the same cells
        {"cb-ad", "ab-cd"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        std::vector<Tile> bad = layOut({"aa", "dd", r.position});
        std::vector<Tile> good = layOut({"aa", "dd", r.same});
        EXPECT_TRUE(bad == good);
    }
}

TEST(Grid, LongFieldsNameTheirOwnChildren) {
    std::vector<Tile> t = layOut({"ab-cdxyz.aa", "ab-cdxyz.ab", "ab-cd.aa", "dd"});
    EXPECT_EQ(t[1].x, t[0].x + t[0].w);
    EXPECT_EQ(t[2].w, t[0].w * 2 + 1);
}

TEST(Grid, BackwardsRangeKeepsTheChildrenOfItsGrid) {
    // Written forwards or backwards, the range's own children stay laid out.
    std::vector<Tile> t = layOut({"ab-aa.aa", "ab-aa.ab", "cc"});
    std::vector<Tile> f = layOut({"aa-ab.aa", "aa-ab.ab", "cc"});
    EXPECT_TRUE(t == f);
    EXPECT_EQ(t[1].x, t[0].x + t[0].w);
}

TEST(Grid, BreakOut) {
    BreakOutDesc d = breakOut("ad.ac-ae");
    ASSERT_EQ(d.nr, 2);
    EXPECT_EQ(d.ptr[0], "ad");
    EXPECT_EQ(d.ptr[1], "ac-ae");
    signed char r[2], c[2];
    breakCell("ac-ae", r, c);
    EXPECT_EQ(r[0], 'a');
    EXPECT_EQ(c[0], 'c');
    EXPECT_EQ(r[1], 'a');
    EXPECT_EQ(c[1], 'e');
    EXPECT_EQ(firstCell("ad.ac-ae"), "ad");
    EXPECT_EQ(firstCell("ac-ae"), "ac-ae");
}
