// SPDX-License-Identifier: GPL-3.0-or-later
// What the preview panel costs while the selection moves through a list of
// 100,000 blocks: the same moves with the panel hidden (0), shown (1), and
// shown drawing after every move instead of once the selection rests (2, the
// cost of one drawing). Each move is a change of the current row followed by
// one turn of the event loop, as a key press is; compare the CPU times.
// usage: bench_preview [benchmark options]

#include "model/tapeheader.h"
#include "shell/settingsstore.h"
#include "ui/blockpreview.h"
#include "ui/mainform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <memory>

namespace {

constexpr int kBlocks = 100'000;

class TQuietHost : public TFlowHost, public TPrompt {
  public:
    TPrompt& Prompt() override { return *this; }
    std::optional<std::string> ChooseSaveName(const TFileDialogSetup&) override {
        return std::nullopt;
    }
    void ShowMessage(std::string_view) override {}
    TPromptAnswer Ask(std::string_view, TPromptButtons) override { return TPromptAnswer::Cancel; }
};

// A tape's usual mix: headers with 300-byte bodies, now and then a BASIC
// program and a screen.
void FillTape(TSpectrumFile& file) {
    TUpdateGuard guard(file);
    TByteBuffer program{0x00, 0x0A, 0x05, 0x00, 0xF5, '"', 'A', '"', 0x0D};
    for (int i = 0; file.Count() < kBlocks; ++i) {
        bool basic = i % 50 == 0;
        bool screen = i % 50 == 25;
        int length = basic ? static_cast<int>(program.size()) : screen ? 6912 : 300;
        TByteBuffer header{0x00,
                           static_cast<std::uint8_t>(basic ? 0 : 3),
                           'b',
                           'l',
                           'o',
                           'c',
                           'k',
                           ' ',
                           ' ',
                           ' ',
                           ' ',
                           ' ',
                           static_cast<std::uint8_t>(length & 0xFF),
                           static_cast<std::uint8_t>(length >> 8),
                           0x00,
                           screen ? std::uint8_t{0x40} : std::uint8_t{0x80},
                           static_cast<std::uint8_t>(length & 0xFF),
                           static_cast<std::uint8_t>(length >> 8)};
        header.push_back(XorOf(std::span(header).subspan(1)));
        AddStandardTapeBlock(file, header, -1);
        TByteBuffer body{0xFF};
        if (basic)
            body.insert(body.end(), program.begin(), program.end());
        else
            body.resize(static_cast<std::size_t>(length) + 1, static_cast<std::uint8_t>(i));
        body.push_back(XorOf(body));
        AddStandardTapeBlock(file, body, -1);
    }
}

struct TWindow {
    TMemorySettingsStore store;
    TQuietHost host;
    std::unique_ptr<Tmainform> window;
    TWindow() {
        window = std::make_unique<Tmainform>(&store, &host);
        window->Start({});
        FillTape(window->SpectrumFile());
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
    ~TWindow() { window->SpectrumFile().SetModified(false); }
};

// Made on first use and closed before the application goes.
std::unique_ptr<TWindow> shared;
TWindow& Window() {
    if (!shared) shared = std::make_unique<TWindow>();
    return *shared;
}

void BM_MoveSelection(benchmark::State& state) {
    Tmainform& window = *Window().window;
    TBlockPreview* preview = window.Preview();
    preview->setVisible(state.range(0) != 0);
    preview->SetSettleDelay(state.range(0) == 2 ? 0 : TBlockPreview::kSettleMilliseconds);
    QApplication::processEvents();
    QAbstractItemModel* model = window.blocksListView()->model();
    QItemSelectionModel* selection = window.blocksListView()->selectionModel();
    int row = 0;
    long before = preview->Refreshes();
    for (auto _ : state) {
        selection->setCurrentIndex(model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        row = (row + 1) % model->rowCount();
    }
    state.counters["previews"] = static_cast<double>(preview->Refreshes() - before);
    const char* labels[] = {"preview hidden", "preview shown", "preview drawn after every move"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_MoveSelection)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
