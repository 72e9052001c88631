// A format reaching up into the application's flows.
#include "shell/documentflows.h"
