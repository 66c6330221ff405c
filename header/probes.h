// Construction functions of the component library (probes).
#ifndef TOVRIN_PROBES_H
#define TOVRIN_PROBES_H

#include "tovrin_signal.h"

#endif
