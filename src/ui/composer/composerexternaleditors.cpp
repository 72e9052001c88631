// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/composer/composerexternaleditors.h"

#include "editors/composermodel.h"
#include "editors/pulsesequence.h"
#include "ui/paletteeditorform.h"
#include "ui/pulsesequenceeditorform.h"

#include <QFileDialog>

namespace {

// The palette editor always works on exactly this many bytes.
constexpr std::size_t kUlaPaletteBytes = 64;

// The texts of the symbol definition rows a stream refers to.
std::vector<std::string> SymbolTexts(const TComposerModel& model, TValueKind symbolKind) {
    // Texts of every row of the given kind, in row order. The stream editor offers them as the
    // symbols a stream may use.
    std::vector<std::string> symbols;
    for (const TComposerRow& row : model.Rows())
        if (row.kind == symbolKind) symbols.push_back(row.text);
    return symbols;
}

bool ValidRow(const TComposerModel& model, int row) {
    return row >= 0 && row < model.RowCount();
}

} // namespace

// The options depend on the row's kind, and any other kind returns false without opening an
// editor. The editor works on a copy of the text, so the model changes only when the editor is
// confirmed, and then only if SetValue accepts the text.
bool EditPulseSequenceValue(QWidget* parent, TComposerModel& model, int row) {
    if (!ValidRow(model, row)) return false;
    const TComposerRow& value = model.Rows()[static_cast<std::size_t>(row)];
    TPulseSequenceOptions options;
    switch (value.kind) {
    case vkPulseSequence255:
        options = TPulseSequenceOptions::TzxPulseSequence();
        break;
    case vkPilotSymbolSeq:
        options = TPulseSequenceOptions::GeneralizedPilotStream(SymbolTexts(model, vkPulseSymbol));
        break;
    case vkDataSymbolSeq:
        options = TPulseSequenceOptions::GeneralizedDataStream(SymbolTexts(model, vkDataSymbol));
        break;
    case vkPulseSequence:
        options = TPulseSequenceOptions::PulseLevelItem();
        break;
    default:
        return false;
    }
    std::string text = value.text;
    if (!EditPulseSequence(parent, text, options)) return false;
    return model.SetValue(row, text);
}

bool EditUlaPaletteValue(QWidget* parent, TComposerModel& model, int row) {
    if (!ValidRow(model, row)) return false;
    // The row is only range-checked; the palette is the model's whole data. The copy is cut or
    // padded with zero bytes to 64, so short data opens with zeros at the end.
    std::vector<std::uint8_t> bytes(model.Data().begin(), model.Data().end());
    bytes.resize(kUlaPaletteBytes);
    if (!EditUlaPalette(parent, bytes)) return false;
    model.SetData(TByteBuffer(bytes.begin(), bytes.end()));
    return true;
}

bool ReadUlaPaletteFileValue(QWidget* parent, TComposerModel& model, int row) {
    if (!ValidRow(model, row)) return false;
    QString name = QFileDialog::getOpenFileName(parent, QStringLiteral("Read palette file"), QString(),
                                                QStringLiteral("Tape files (*.tap *.tzx);;All files (*)"));
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty()) return false;
    std::optional<TUlaPlusBytes> palette = ReadUlaPaletteFile(parent, name.toStdString());
    if (!palette) return false;
    // The bytes become the model's data, and the row shows the file name they came from.
    model.SetData(TByteBuffer(palette->begin(), palette->end()));
    model.SetValue(row, name.toStdString());
    return true;
}
