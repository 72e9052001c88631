// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The row of OK and Cancel buttons at the foot of an editor dialog: OK
// accepts, Cancel rejects, both kept to the right.

#include <QHBoxLayout>

class QDialog;
class QPushButton;

struct TOkCancelRow {
    QHBoxLayout* layout;
    QPushButton* ok;
    QPushButton* cancel;
};

TOkCancelRow MakeOkCancelRow(QDialog* dialog);
