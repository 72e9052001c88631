// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording on disk as a source of samples read when asked for: the file
// stays open (so that a rename or a deletion does not take it away) and each
// read decodes only the frames asked for through libsndfile. A file changed
// since it was opened gives no samples rather than the wrong ones.

#include "model/recordingsource.h"

#include <memory>
#include <string>

// The recording at path; nullptr when it cannot be opened or is no audio
// libsndfile reads.
std::shared_ptr<const TRecordingSource> OpenRecordingFile(const std::string& path);
