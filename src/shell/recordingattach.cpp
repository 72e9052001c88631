// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingattach.h"

#include "formats/audio/recordingfile.h"
#include "model/blockorigin.h"

#include <memory>

bool HasRecordingOrigins(const TSpectrumFile& file) {
    for (int i = 0; i < file.Count(); ++i)
        if (file.GetBlockOrigin(i)) return true;
    return false;
}

void AttachRecordingSource(TSpectrumFile& file, const std::string& path) {
    // Skips opening the recording when no block has an origin.
    if (!HasRecordingOrigins(file)) return;
    std::shared_ptr<const TRecordingSource> recording = OpenRecordingFile(path);
    if (!recording) return;
    // Handing the origins their source is no change to the list.
    bool modified = file.Modified();
    for (int i = 0; i < file.Count(); ++i) {
        const TBlockOrigin* origin = file.GetBlockOrigin(i);
        // Origins whose sample rate differs from the recording's get no handle, as for an origin
        // at 48000 against a file at 44100.
        if (!origin || origin->sampleRate != recording->SampleRate()) continue;
        TBlockOrigin attached = *origin;
        attached.recording = recording;
        file.SetBlockOrigin(i, std::move(attached));
    }
    file.SetModified(modified);
}
