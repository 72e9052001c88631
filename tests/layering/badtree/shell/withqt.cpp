// The core with a Qt header.
#include <QString>
