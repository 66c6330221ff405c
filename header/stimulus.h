// Construction functions of the component library (stimulus).
#ifndef TOVRIN_STIMULUS_H
#define TOVRIN_STIMULUS_H

#include "tovrin_signal.h"

#endif
