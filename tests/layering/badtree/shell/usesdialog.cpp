// The shell reaching up into a dialog's model.
#include "editors/executionoptions.h"
