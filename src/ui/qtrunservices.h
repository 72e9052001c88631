// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's side of running a file in another program: the program the
// desktop opens a file's MIME type with (its .desktop entry's Exec line,
// resolved on PATH), else the emulator on PATH for the files it opens,
// symbolic links in place of shortcuts, and a start with
// QProcess from an argument list, never through a shell.

#include "shell/executing.h"

#include <QString>

#include <cstdint>

inline constexpr const char* kApplicationsSettingsName = "Applications";

class TQtRunServices : public TRunServices {
  public:
    std::string AssociatedApplication(const std::string& file) override;
    std::string LinkTarget(const std::string& file) override;
    bool Start(const TRunCommand& command) override;

    // The process id of the last program started; 0 before any.
    std::int64_t LastProcessId() const { return lastProcessId_; }

  private:
    std::int64_t lastProcessId_ = 0;
};

// The program of the desktop's default application for a MIME type; empty
// when there is none.
QString DefaultApplicationOfMimeType(const QString& mimeType);
