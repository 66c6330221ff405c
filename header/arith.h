// Construction functions of the component library (arith).
#ifndef TOVRIN_ARITH_H
#define TOVRIN_ARITH_H

#include "tovrin_signal.h"

#endif
