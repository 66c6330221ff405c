// Icon tables: read-only polylines on a 0..1000 grid, registered by the
// component library and drawn by the component rendering.
// Format: element 0 is the number of polylines P, then P vertex counts,
// then the x, y pairs of all polylines in order.
#ifndef TOVRIN_ICONS_H
#define TOVRIN_ICONS_H

extern const int spaceIcon[];
extern const int orIcon[];
extern const int CiOrIcon[];
extern const int norIcon[];
extern const int CiNorIcon[];
extern const int xorIcon[];
extern const int xnorIcon[];
extern const int andIcon[];
extern const int iAndIcon[];
extern const int iNandIcon[];
extern const int nandIcon[];
extern const int notIcon[];
extern const int rectIcon[];
extern const int circleIcon[];
extern const int tsbIcon[];

#endif
