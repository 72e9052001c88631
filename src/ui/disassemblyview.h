// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview's Z80 code page: a field for the address decoding starts at
// (the entry point a loader calls, else the load address), a line on where
// that start came from, and the lines (address, bytes, instruction), made
// only when shown. Selected lines can be marked as data (shown as DEFB) until
// another block is shown.

#include "formats/code/codeblocks.h"

#include <QAbstractListModel>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

class TDisassemblyModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TDisassemblyModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void SetView(std::vector<std::uint8_t> bytes, TCodeView view);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const TCodeView& View() const { return view_; }

  private:
    std::vector<std::uint8_t> bytes_;
    TCodeView view_;
};

class TDisassemblyView : public QWidget {
    Q_OBJECT
  public:
    explicit TDisassemblyView(QWidget* parent = nullptr);
    // Shows source from its own start; empty source clears the page.
    void ShowSource(TCodeSource source);
    // Starts decoding at address (what the field does on Enter).
    void SetStart(std::uint16_t address);
    // The bytes of the selected lines as data; ClearDataAreas forgets every mark.
    void MarkSelectionAsData();
    void ClearDataAreas();

    QLineEdit* StartField() const { return start_; }
    QListView* Lines() const { return lines_; }
    QLabel* Note() const { return note_; }
    const TDisassemblyModel* Model() const { return model_; }

  signals:
    // The user asked to see the bytes as a dump instead.
    void BytesRequested();

  private:
    void Show();

    QLineEdit* start_ = nullptr;
    QLabel* note_ = nullptr;
    QListView* lines_ = nullptr;
    TDisassemblyModel* model_ = nullptr;
    TCodeSource source_;
    std::optional<std::uint16_t> chosenStart_;
    std::vector<TZ80DataArea> dataAreas_;
};
