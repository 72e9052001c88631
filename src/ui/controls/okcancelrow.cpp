// SPDX-License-Identifier: GPL-3.0-or-later
#include "okcancelrow.h"

#include <QDialog>
#include <QPushButton>

// Builds the layout and both buttons, with the buttons parented to the dialog: OK calls accept and
// Cancel calls reject. The layout has no parent, so the caller must add it to the dialog.
TOkCancelRow MakeOkCancelRow(QDialog* dialog) {
    TOkCancelRow row{new QHBoxLayout, new QPushButton(QStringLiteral("&OK"), dialog),
                     new QPushButton(QStringLiteral("&Cancel"), dialog)};
    QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout->addStretch(1);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}
