// What circuit descriptions include: signals, descriptors and every
// component construction function of the library.
#ifndef TOVRIN_H
#define TOVRIN_H

#include "tovrin_signal.h"
#include "gates.h"
#include "storage.h"
#include "arith.h"
#include "memories.h"
#include "stimulus.h"
#include "probes.h"
#include "textout.h"

#endif
