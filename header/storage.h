// Construction functions of the component library (storage).
#ifndef TOVRIN_STORAGE_H
#define TOVRIN_STORAGE_H

#include "tovrin_signal.h"

#endif
