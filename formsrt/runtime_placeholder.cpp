#include "formsrt/formsrt.h"
