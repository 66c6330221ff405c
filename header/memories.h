// Construction functions of the component library (memories).
#ifndef TOVRIN_MEMORIES_H
#define TOVRIN_MEMORIES_H

#include "tovrin_signal.h"

#endif
