// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test suite whose programs meet in a runtime folder of their own, so that
// the sockets of one run never reach those of another.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

class PrivateRuntimeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        runtime_ = new QTemporaryDir();
        chmod(QFile::encodeName(runtime_->path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    }
    static void TearDownTestSuite() {
        delete runtime_;
        runtime_ = nullptr;
    }

    static inline QTemporaryDir* runtime_ = nullptr;
};
