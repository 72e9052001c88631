/*
 * Tells whether a block type is one of the three items that describe the file a list came from.
 */
#include "fileinfoitems.h"

bool IsFileInformationItem(TBlockTypeId type) {
    return type == btFileType || type == btFileInfo || type == btVersionInfo;
}
