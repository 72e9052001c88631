// Must not compile: the model knows no format.
#include "formats/formattable.h"
