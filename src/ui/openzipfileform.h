#pragma once
// The dialog that lists a compressed archive's Spectrum entries and lets the
// user pick the one to open.

#include "formats/archive/compressedfile.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

class TOpenZipFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TOpenZipFileForm(QWidget* parent = nullptr);

    void SetEntries(const std::vector<TArchiveEntry>& entries);
    // The chosen entry's name after OK or a double click.
    std::optional<std::string> ChosenEntry() const;
    QTreeWidget* FileListView() const { return fileListView_; }
    QPushButton* OkButton() const { return okbutton_; }

    static std::optional<std::string> Choose(QWidget* parent, const std::vector<TArchiveEntry>& entries);

private:
    QTreeWidget* fileListView_;
    QPushButton* okbutton_;
};
