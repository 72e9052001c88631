// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strip above the block list that says the document's file was changed
// by another program, with Reload and Keep mine, instead of a box that
// stops the work.

#include <QFrame>

class QLabel;
class QPushButton;

class TFileChangedBar : public QFrame {
    Q_OBJECT
public:
    explicit TFileChangedBar(QWidget* parent = nullptr);

    // Shows text; Reload only when there is a file to reload.
    void ShowChange(const QString& text, bool canReload);
    QString Text() const;
    QPushButton* ReloadButton() const { return reload_; }
    QPushButton* KeepMineButton() const { return keepMine_; }

signals:
    void reloadRequested();
    void keepMineRequested();

private:
    QLabel* text_;
    QPushButton* reload_;
    QPushButton* keepMine_;
};
