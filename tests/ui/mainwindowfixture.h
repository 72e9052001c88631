// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window for tests: settings in memory, questions answered by a
// scripted host, sockets in a folder of the test's own. The list is left
// unmodified at the end, so that closing the window asks nothing.

#include "support/scriptedhost.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class MainWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        // Recovery files of the test's own, never the user's.
        qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path() + QStringLiteral("/state")));
        window = std::make_unique<Tmainform>(&store, &host);
    }
    void TearDown() override {
        window->Document().File().SetModified(false);
        window.reset();
    }
    // Starts the window without files; some names the small test tape.
    void Start() {
        window->Start({});
        some = (std::filesystem::path(TAPELOOM_TEST_DATA) / "ui" / "some.tap").string();
    }
    TSpectrumFile& File() { return window->SpectrumFile(); }

    QTemporaryDir folder;
    TMemorySettingsStore store;
    TScriptedHost host;
    std::unique_ptr<Tmainform> window;
    std::string some;
};

// Runs answer on the dialog of type T once it is shown modally.
template <typename T> void WhenShown(std::function<void(T&)> answer, bool* seen = nullptr) {
    QTimer::singleShot(0, [answer, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (seen) *seen = dialog != nullptr;
        if (dialog) answer(*dialog);
    });
}
