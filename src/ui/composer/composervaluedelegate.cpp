// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/composer/composervaluedelegate.h"

#include "ui/controls/databasegrid.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

// An empty mask gives no limits. A mask that starts with a backslash makes the field read-only.
// Otherwise every character but '>' and '<' counts toward the length, and a mask of only '9' and
// '0' also allows only digits. For example, ">9999" gives maxLength 4 and pattern [0-9]{0,4},
// while "AA99" gives maxLength 4 and no pattern.
TLineEditLimits LimitsOfInputMask(const std::string& mask) {
    TLineEditLimits limits;
    if (mask.empty()) return limits;
    if (mask.front() == '\\') {
        limits.readOnly = true;
        return limits;
    }
    bool onlyDigits = true;
    for (char c : mask) {
        if (c == '>' || c == '<') continue;
        ++limits.maxLength;
        if (c != '9' && c != '0') onlyDigits = false;
    }
    if (onlyDigits) limits.pattern = "[0-9]{0," + std::to_string(limits.maxLength) + "}";
    return limits;
}

TComposerValueDelegate::TComposerValueDelegate(TDatabaseGrid& grid) : TDatabaseGridDelegate(grid) {}

QWidget* TComposerValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    // The callbacks count records from 1, the model index from 0.
    const int row = index.row() + 1;
    // Returning no editor keeps the cell from being edited at all.
    if (RowReadOnly && RowReadOnly(row)) return nullptr;
    if (RowMultiLine && RowMultiLine(row)) {
        // Opened once the view has finished starting its edit.
        if (OpenRowEditor)
            QTimer::singleShot(0, const_cast<TComposerValueDelegate*>(this),
                               [this, row] { OpenRowEditor(row); });
        return nullptr;
    }
    QWidget* editor = TDatabaseGridDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && InputMask) {
        const TLineEditLimits limits = LimitsOfInputMask(InputMask(row));
        if (limits.maxLength > 0) line->setMaxLength(limits.maxLength);
        if (!limits.pattern.empty())
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QString::fromStdString(limits.pattern)), line));
        line->setReadOnly(limits.readOnly);
    }
    // Reported only when an editor was actually made. Read-only and several-line rows return
    // before this and never report open.
    if (editor && EditorOpenChanged) EditorOpenChanged(true);
    return editor;
}

void TComposerValueDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    TDatabaseGridDelegate::destroyEditor(editor, index);
    // Reported closed on every destroy, after the base class has finished with the editor.
    if (EditorOpenChanged) EditorOpenChanged(false);
}
