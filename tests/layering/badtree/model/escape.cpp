// A model file reaching up by a relative path.
#include "../formats/format.h"
