// Construction functions of the component library (textout).
#ifndef TOVRIN_TEXTOUT_H
#define TOVRIN_TEXTOUT_H

#include "tovrin_signal.h"

#endif
