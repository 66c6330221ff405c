// The schematic grid: entering position strings and narrowing rectangles.
#include "display/grid.h"

#include <iostream>
#include <utility>

// Builds a tree of letter grids from dotted position strings, then walks the same tree to narrow a
// rectangle to one string's cells. enterSchematicCell widens the label range of each grid along a
// string's path, and schematicSubSpace divides by those ranges, so all strings must be entered
// before the first rectangle is computed; a later entry could shift earlier results. Both
// directions split fields with breakCell, which puts the lower letter first whichever way a range
// is written.
void breakCell(const std::string& s, signed char r[2], signed char c[2]) {
    size_t n = s.size();
    r[0] = n > 0 ? (signed char)s[0] : 0;
    c[0] = n > 1 ? (signed char)s[1] : r[0];
    // The character at index 2 is skipped as the separator without being checked: "AB-CD" gives
    // rows A to C and columns B to D.
    if (n > 2) {
        r[1] = n > 3 ? (signed char)s[3] : r[0];
        c[1] = n > 4 ? (signed char)s[4] : c[0];
    } else {
        r[1] = r[0];
        c[1] = c[0];
    }
    // A backwards range would give a grid of no or negative size, which
    // would then count as empty and lose its children.
    if (r[1] < r[0]) std::swap(r[0], r[1]);
    if (c[1] < c[0]) std::swap(c[0], c[1]);
}

std::string firstCell(const std::string& s) { return s.substr(0, s.find('.')); }

BreakOutDesc breakOut(const char* s) {
    BreakOutDesc d;
    std::string text = s ? s : "";
    if (text.empty()) {
        std::cerr << "Screen_cell string has zero length.\n";
        return d;
    }
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        size_t end = dot == std::string::npos ? text.size() : dot;
        // "A..B" yields the fields A and B and one message. A trailing dot also counts as an empty
        // field, because start then equals the text's size.
        if (end > start) {
            d.ptr.push_back(text.substr(start, end - start));
            d.nr++;
        } else {
            std::cerr << "Length zero field in schematic cell designation: " << text << std::endl;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return d;
}

void updateLevelHeading(SchematicCell* cell, const std::string& s) {
    signed char r[2], c[2];
    breakCell(s, r, c);
    // The first field must set the range outright; widening from the initial zero labels would
    // stretch the grid from 0 up to the letter.
    if (cell->nr_h_cells == 0) {
        cell->min_v_label = r[0];
        cell->max_v_label = r[1];
        cell->min_h_label = c[0];
        cell->max_h_label = c[1];
        cell->nr_of_subspaces = 0;
        cell->ptr.clear();
    } else {
        if (r[0] < cell->min_v_label) cell->min_v_label = r[0];
        if (r[1] > cell->max_v_label) cell->max_v_label = r[1];
        if (c[0] < cell->min_h_label) cell->min_h_label = c[0];
        if (c[1] > cell->max_h_label) cell->max_h_label = c[1];
    }
    // Both end labels are included, so B to D counts 3. With ordered labels the counts are at
    // least 1, which also marks the grid as entered.
    cell->nr_v_cells = cell->max_v_label - cell->min_v_label + 1;
    cell->nr_h_cells = cell->max_h_label - cell->min_h_label + 1;
}

void getSubCell(SchematicCell* cell, const std::string& sa, const std::string& sb,
                SchematicCell** next) {
    SchematicCell* child = nullptr;
    // Children match on the exact field text, so "AA" and "AA-AA" get separate subgrids although
    // they cover the same cell.
    for (auto& p : cell->ptr)
        if (p->name == sa) {
            child = p.get();
            break;
        }
    if (!child) {
        cell->ptr.push_back(std::make_unique<SchematicCell>());
        child = cell->ptr.back().get();
        child->name = sa;
        cell->nr_of_subspaces++;
    }
    updateLevelHeading(child, sb);
    *next = child;
}

void enterSchematicCell(SchematicCell* schematic, const char* s) {
    BreakOutDesc f = breakOut(s);
    SchematicCell* cell = schematic;
    for (int k = 0; k < f.nr; k++) {
        updateLevelHeading(cell, f.ptr[k]);
        // The child already takes in the next field here; the next pass repeats that widening
        // without effect.
        if (k < f.nr - 1) getSubCell(cell, f.ptr[k], f.ptr[k + 1], &cell);
    }
}

void schematicSubSpace(SchematicCell* p, const char* s, int* x, int* y, int* w, int* h) {
    std::string rest = s ? s : "";
    while (!rest.empty()) {
        std::string f = firstCell(rest);
        if (f.empty()) {  // an empty field entered nothing into the tree
            rest.erase(0, 1);
            continue;
        }
        signed char r[2], c[2];
        breakCell(f, r, c);
        // With columns A to D, x 0 and width 400, the field "AB-AC" has offset 1 and 2 columns,
        // giving x 100 and width 200.
        float columnOffset = float(c[0] - p->min_h_label);
        float rowOffset = float(r[0] - p->min_v_label);
        float columns = float(c[1] - c[0] + 1);
        float rows = float(r[1] - r[0] + 1);
        float width = float(*w), height = float(*h);
        float gridColumns = float(p->nr_h_cells), gridRows = float(p->nr_v_cells);
        float newX = (columnOffset * width) / gridColumns + float(*x);
        float newY = (rowOffset * height) / gridRows + float(*y);
        float newW = (columns * width) / gridColumns;
        float newH = (rows * height) / gridRows;
        *x = int(newX);
        *y = int(newY);
        *w = int(newW);
        *h = int(newH);
        if (f.size() == rest.size()) return;
        rest.erase(0, f.size() + 1);
        SchematicCell* child = nullptr;
        for (auto& q : p->ptr)
            if (q->name == f) {
                child = q.get();
                break;
            }
        // With no such child, the rectangle stays as narrowed by the fields read so far.
        if (!child) return;
        p = child;
    }
}

// The product (rank - 1) * ht is formed in 64 bits: with 130 or more
// components sharing a full-height cell it exceeds 32 bits.
void tileSlice(int rank, int n, int y, int ht, int* sliceY, int* sliceH) {
    *sliceH = ht / n;
    *sliceY = int(y + ((long long)(rank - 1) * ht) / n);
}
