// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte table control: a byte string as rows of eight bytes with their
// address and text, in decimal, hexadecimal or ASCII, where the user selects
// a byte range and changes, deletes, inserts, finds and saves bytes. It is the
// memory editor of the block composer and the read-only view of block
// contents. The rules live in TByteEditorModel; this is its window.

#include "editors/byteeditormodel.h"

#include <QColor>
#include <QString>
#include <QTableView>

#include <memory>
#include <optional>

class QAction;
class QStatusBar;
class TBufferForm;
class TByteEditorTableModel;
class TByteSequenceForm;
class TPrompt;

// The file dialogs' filters ("desc|*.a;*.b|..."), default extensions and the
// filter offered first (1-based).
struct TByteEditorFileDialogs {
    std::string OpenFilter = "All files|*";
    std::string OpenDefaultExt;
    int OpenFilterIndex = 1;
    std::string SaveFilter = "All files|*";
    std::string SaveDefaultExt;
    int SaveFilterIndex = 1;
};

class TByteEditor : public QTableView {
    Q_OBJECT
  public:
    explicit TByteEditor(QWidget* parent = nullptr);
    ~TByteEditor() override;

    // The bytes, their selection and the editing rules; its change and
    // selection callbacks belong to this window (use the signals), the
    // changing callbacks are the caller's.
    TByteEditorModel& Core() { return core_; }
    const TByteEditorModel& Core() const { return core_; }

    const TByteBuffer& DataBlock() const { return core_.DataBlock(); }
    void SetDataBlock(TByteBuffer bytes) { core_.SetDataBlock(std::move(bytes)); }
    std::int64_t DataSize() const { return core_.DataSize(); }
    void SetDataSize(std::int64_t size) { core_.SetDataSize(size); }
    void SetStartAddress(std::int64_t address);
    // The load address of the block shown (none: the toggle below is off and
    // disabled).
    void SetLoadAddress(std::optional<std::int64_t> address);
    // The toggle between addresses from 0 (the default) and from the block's
    // load address; in the editor's context menu, for toolbars to show too.
    QAction* LoadAddressAction() const { return loadAddressAction_; }
    TByteDisplayMode DisplayMode() const { return core_.DisplayMode(); }
    void SetDisplayMode(TByteDisplayMode mode);
    void SetSelection(std::int64_t start, std::int64_t stop) { core_.SetSelection(start, stop); }
    bool Denied() const { return core_.Denied(); }
    void SetDenied(bool denied) { core_.SetDenied(denied); }
    void SetAreas(TByteAreas areas);

    QColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(const QColor& color);
    QColor SelectionTextColor() const { return selectionTextColor_; }
    void SetSelectionTextColor(const QColor& color);
    QString TextPreviewFontName() const { return textPreviewFontName_; }
    void SetTextPreviewFontName(const QString& name);
    // Receives the status text; may be nullptr.
    void SetStatusBar(QStatusBar* statusBar);
    QString StatusText() const;
    TByteEditorFileDialogs& FileDialogs() { return fileDialogs_; }
    // The file last read in.
    QString FileName() const { return fileName_; }
    // Messages and questions go here; by default to message boxes.
    void SetPrompt(TPrompt* prompt);

    void SelectAll() { core_.SelectAll(); }
    void ClearSelection() { core_.ClearSelection(); }
    void ScrollToByte(std::int64_t index);

    // The user's commands, with their dialogs.
    void ChangeValue();
    void DeleteSelection();
    void ReadFile();
    void InsertFile();
    void AddFile();
    void SaveSelection();
    void InsertBuffer();
    void AddBuffer();
    void FindBytes();
    void FindNext();

    // The file commands without their file dialogs; false when nothing changed.
    bool ReadFileNamed(const QString& fileName);
    bool InsertFileNamed(const QString& fileName);
    bool AddFileNamed(const QString& fileName);
    bool SaveSelectionNamed(const QString& fileName);
    // Searches and reports a miss like the commands do.
    void FindSequence(const TByteBuffer& sequence);

    // The row under the mouse pointer, -1 for none.
    int HoverRow() const { return hoverRow_; }

  signals:
    void DatablockChanged();
    void SelectionChanged();
    void StatusTextChanged(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    std::int64_t ByteAt(const QPoint& position) const;
    void SetHoverRow(int row);
    void RefreshCells();
    void RefreshStatus();
    void ShowMessage(const char* text);
    void ReportFind(TFindResult result, const char* missText);
    void AskForBuffer(bool insert);
    bool ReadBytes(const QString& fileName, std::size_t maxBytes, TByteBuffer& bytes);
    QString ChooseOpenName();
    TBufferForm& BufferForm();
    TByteSequenceForm& SequenceForm();

    TByteEditorModel core_;
    TByteEditorTableModel* tableModel_;
    QColor selectionColor_;
    QColor selectionTextColor_;
    QString textPreviewFontName_;
    QStatusBar* statusBar_ = nullptr;
    TByteEditorFileDialogs fileDialogs_;
    QString fileName_;
    std::unique_ptr<TPrompt> ownPrompt_;
    TPrompt* prompt_;
    TBufferForm* bufferForm_ = nullptr;
    TByteSequenceForm* sequenceForm_ = nullptr;
    int hoverRow_ = -1;
    QAction* loadAddressAction_ = nullptr;
};
