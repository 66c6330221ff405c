// Construction functions of the component library (gates).
#ifndef TOVRIN_GATES_H
#define TOVRIN_GATES_H

#include "tovrin_signal.h"

#endif
