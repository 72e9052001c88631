// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedialogs.h"

#include "qtfilter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace {

// Characters the filter list shows of its entry; the drop-down shows all.
constexpr int kFilterListCharacters = 32;
// Of the screen's free area, the most a file dialog takes, and what it
// starts with when its layout asks for less (room for the file list's
// size, type and date columns).
constexpr double kScreenShare = 0.9;
constexpr double kStartShare = 0.6;

} // namespace

void FitFileDialog(QFileDialog& dialog) {
    for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kFilterListCharacters);
    }
    // Qt's own dialog widens the name column of its detail view beyond the
    // list, pushing size, type and date out of view: the name takes what
    // the other columns leave.
    // The dialog restores the columns it saved last time when it is shown:
    // the change follows that.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            files->header()->setStretchLastSection(false);
            files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    });
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize area = screen->availableGeometry().size();
    const QSize room = area * kScreenShare;
    dialog.setMaximumSize(room.expandedTo(dialog.minimumSizeHint()));
    dialog.resize(dialog.sizeHint().expandedTo(area * kStartShare).boundedTo(room));
}

QString ChooseFileToOpen(QWidget* parent, const std::string& filter, QString& folder) {
    QFileDialog dialog(parent, QString(), folder, ToQtFilter(filter));
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString chosen = dialog.selectedFiles().front();
    folder = QFileInfo(chosen).absolutePath();
    return chosen;
}
