// SPDX-License-Identifier: GPL-3.0-or-later
#include "disassemblyview.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {

// Wide enough for the bytes of the longest instruction ("DD CB 05 46").
constexpr int kBytesColumn = 12;

QString Latin1(const std::string& text) {
    // Each byte becomes one character with no UTF-8 decoding, and the explicit size keeps any
    // embedded NUL bytes.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TDisassemblyModel::SetView(std::vector<std::uint8_t> bytes, TCodeView view) {
    // The reset tells attached views to drop all rows. The bytes and the view are replaced
    // together because data() reads both.
    beginResetModel();
    bytes_ = std::move(bytes);
    view_ = std::move(view);
    endResetModel();
}

int TDisassemblyModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(view_.listing.lines.size());
}

QVariant TDisassemblyModel::data(const QModelIndex& index, int role) const {
    // Only display text is given; rows past the end of the listing return an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const TZ80Line& line = view_.listing.lines[static_cast<std::size_t>(index.row())];
    std::string bytes = LineBytesText(bytes_, line);
    // Pads the bytes text to at least kBytesColumn characters, and always adds at least one
    // trailing space, so the mnemonics line up. "CD 00 80" (8 characters) becomes 12, and the
    // 11-character "DD CB 05 46" becomes 12.
    bytes.resize(std::max<std::size_t>(bytes.size() + 1, kBytesColumn), ' ');
    return Latin1(AddressText(line.address) + "  " + bytes + line.mnemonic);
}

TDisassemblyView::TDisassemblyView(QWidget* parent) : QWidget(parent) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Start:"), this);
    start_ = new QLineEdit(this);
    start_->setObjectName(QStringLiteral("DisassemblyStart"));
    start_->setFont(fixed);
    // The field is as wide as "#FFFFFF" in the fixed font, plus 16 pixels for the frame and
    // margins.
    start_->setMaximumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("#FFFFFF")) + 16);
    start_->setToolTip(QStringLiteral(
        "The address decoding starts at: hex as #8000 or 8000h, or decimal. Outside the block "
        "it is taken as the address of the block's first byte."));
    label->setBuddy(start_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("DisassemblyNote"));
    bar->addWidget(label);
    bar->addWidget(start_);
    bar->addWidget(note_, 1);
    layout->addLayout(bar);
    lines_ = new QListView(this);
    lines_->setObjectName(QStringLiteral("DisassemblyLines"));
    lines_->setFont(fixed);
    // Equal rows let the view find any row without asking for the others.
    lines_->setUniformItemSizes(true);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model is parented to the list view and is deleted with it.
    model_ = new TDisassemblyModel(lines_);
    lines_->setModel(model_);
    layout->addWidget(lines_, 1);

    auto* asData = new QAction(QStringLiteral("Mark as &Data (DEFB)"), lines_);
    auto* clearData = new QAction(QStringLiteral("C&lear Data Marks"), lines_);
    auto* asBytes = new QAction(QStringLiteral("Show as &Bytes"), lines_);
    lines_->addAction(asData);
    lines_->addAction(clearData);
    lines_->addAction(asBytes);
    connect(asData, &QAction::triggered, this, &TDisassemblyView::MarkSelectionAsData);
    connect(clearData, &QAction::triggered, this, &TDisassemblyView::ClearDataAreas);
    // The three actions added to the list appear as its right-click menu.
    lines_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(asBytes, &QAction::triggered, this, &TDisassemblyView::BytesRequested);
    // On Enter the trimmed text is parsed. If the parse fails, the listing stays as it is and only
    // the note shows the accepted forms.
    connect(start_, &QLineEdit::returnPressed, this, [this] {
        std::optional<std::uint16_t> address =
            ParseAddressText(start_->text().trimmed().toStdString());
        if (address)
            SetStart(*address);
        else
            note_->setText(QStringLiteral("Not an address: write #8000, 8000h or 32768."));
    });
}

void TDisassemblyView::ShowSource(TCodeSource source) {
    // A chosen start and data marks refer to the old block's offsets, so a new source forgets both
    // and decodes from its own start.
    source_ = std::move(source);
    chosenStart_.reset();
    dataAreas_.clear();
    Show();
}

void TDisassemblyView::SetStart(std::uint16_t address) {
    chosenStart_ = address;
    Show();
}

void TDisassemblyView::MarkSelectionAsData() {
    const std::vector<TZ80Line>& lines = model_->View().listing.lines;
    // The first and end values start out crossed, so an empty selection never passes the check
    // below.
    std::size_t first = SIZE_MAX;
    std::size_t end = 0;
    for (const QModelIndex& index : lines_->selectionModel()->selectedIndexes()) {
        if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines.size()) continue;
        const TZ80Line& line = lines[static_cast<std::size_t>(index.row())];
        // The area runs from the lowest selected offset to the furthest end, so a gapped selection
        // also covers the lines between. For example, lines at offset 4 (length 3) and offset 10
        // (length 2) give the area {4, 8}.
        first = std::min(first, line.offset);
        end = std::max(end, line.offset + line.length);
    }
    if (first >= end) return;
    dataAreas_.push_back({first, end - first});
    Show();
}

void TDisassemblyView::ClearDataAreas() {
    dataAreas_.clear();
    Show();
}

void TDisassemblyView::Show() {
    std::optional<std::uint16_t> start = chosenStart_;
    // A source that is not ok empties the model and clears both the field and the note.
    if (!source_.ok) {
        model_->SetView({}, {});
        start_->clear();
        note_->clear();
        return;
    }
    TCodeView view = DisassembleCodeSource(source_, start, dataAreas_);
    // The start address wraps at 16 bits: origin 0xFFF0 plus start 0x20 gives 0x0010.
    auto startAddress = static_cast<std::uint16_t>((view.origin + view.start) & 0xFFFF);
    start_->setText(Latin1(AddressFieldText(startAddress)));
    QString note;
    // The note names the highest-priority source of the start: a chosen start, then the loader's
    // entry point, then the load address.
    if (start)
        note = QStringLiteral("Chosen start");
    else if (source_.entry >= 0)
        note = QStringLiteral("Entry point: the loader's USR call");
    else if (source_.loadAddress >= 0)
        note = QStringLiteral("Load address");
    else
        note = QStringLiteral("No load address known");
    if (view.listing.truncated) note += QStringLiteral("; the first 64K shown");
    note_->setText(note);
    // The row whose offset equals the start is found before the view is moved into the model. If
    // no line begins exactly there, row 0 is used.
    int startRow = 0;
    for (std::size_t i = 0; i < view.listing.lines.size(); ++i)
        if (view.listing.lines[i].offset == view.start) {
            startRow = static_cast<int>(i);
            break;
        }
    model_->SetView(source_.bytes, std::move(view));
    // The start line is made current and scrolled to the top of the list.
    lines_->setCurrentIndex(model_->index(startRow, 0));
    lines_->scrollTo(model_->index(startRow, 0), QAbstractItemView::PositionAtTop);
}
