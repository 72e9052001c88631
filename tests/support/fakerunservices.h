// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run services for tests: every file is associated with fuse, links lead
// nowhere and nothing is started.

#include "shell/executing.h"

#include <string>

class TFakeRunServices : public TRunServices {
  public:
    std::string AssociatedApplication(const std::string&) override { return "/usr/bin/fuse"; }
    std::string LinkTarget(const std::string&) override { return ""; }
    bool Start(const TRunCommand&) override { return false; }
};
