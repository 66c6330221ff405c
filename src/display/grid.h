// The schematic grid: position strings to world rectangles.
// Owns: the tree of SchematicCell grids built from every component's
// position string at the start of the run, and the arithmetic that narrows
// a rectangle field by field. Written once by PhaseFive::componentTiling,
// which stores the results in PhaseTwo::tile; knows nothing of the window.
//
// A position string is fields joined by "."; a field is a cell "rc" (row
// letter, column letter) or a range "rc-rc". Letters compare as signed
// 8-bit characters. Fields of other lengths are read within their length:
// a missing column letter repeats the row letter, a range missing its last
// letters ends at its first cell, letters past the fifth are ignored. A
// range written backwards covers the same cells as written forwards.
#ifndef TOVRIN_GRID_H
#define TOVRIN_GRID_H

#include <memory>
#include <string>
#include <vector>

struct SchematicCell {
    std::string name;  // the field naming this cell in its parent; empty for the root
    signed char min_v_label = 0;
    signed char min_h_label = 0;
    signed char max_v_label = 0;
    signed char max_h_label = 0;
    int nr_v_cells = 0;
    int nr_h_cells = 0;  // 0: no field entered into this grid yet
    int nr_of_subspaces = 0;
    std::vector<std::unique_ptr<SchematicCell>> ptr;  // children, in order of first entry
};

// The non-empty fields of one position string.
struct BreakOutDesc {
    int nr = 0;
    std::vector<std::string> ptr;
};

// Splits a field into its first and last row letter (r) and column letter (c).
void breakCell(const std::string& s, signed char r[2], signed char c[2]);
// The first field of s: everything up to the first "." or the end.
std::string firstCell(const std::string& s);
// The fields of s; writes a message for an empty s and for each empty field.
BreakOutDesc breakOut(const char* s);
void updateLevelHeading(SchematicCell* ptr, const std::string& s);
void getSubCell(SchematicCell* ptr, const std::string& sa, const std::string& sb,
                SchematicCell** next);
void enterSchematicCell(SchematicCell* schematic, const char* s);
// Narrows (x, y, w, h), the rectangle of p's grid, to position string s.
// Empty fields are passed over, as they were when the tree was built.
void schematicSubSpace(SchematicCell* p, const char* s, int* x, int* y, int* w, int* h);

// Slice rank-1 of n of a rectangle of height ht starting at y: the top and
// height of a component among n sharing one position string.
void tileSlice(int rank, int n, int y, int ht, int* sliceY, int* sliceH);

#endif
