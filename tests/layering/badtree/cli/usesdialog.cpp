// The command-line tool reaching into a dialog's model.
#include "editors/composermodel.h"
