// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskpropertiesform.h"

#include "controls/cakediagram.h"
#include "editors/diskproperties.h"
#include "formats/disk/commondiskimage.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCakeHeightPercent = 20;

// Both diagrams share one style: a cake 20 percent high, silver face, grey sides, and at least 260
// by 260 pixels.
TCakeDiagram* Diagram(QWidget* parent) {
    auto* diagram = new TCakeDiagram(parent);
    diagram->SetCakeHeightPercent(kCakeHeightPercent);
    diagram->SetFaceColor(ToQColor(diskcolors::kSilver));
    diagram->SetSideColor(ToQColor(diskcolors::kGray));
    diagram->setMinimumSize(260, 260);
    return diagram;
}

QGroupBox* Panel(const QString& title, TCakeDiagram* diagram, QWidget* parent) {
    // The diagram goes into a titled group box, and the box's layout makes the box own it.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(diagram);
    return box;
}

} // namespace

TDiskPropertiesForm::TDiskPropertiesForm(QWidget* parent)
    : QDialog(parent), fatDiagram_(Diagram(this)), imageDiagram_(Diagram(this)) {
    setWindowTitle(QStringLiteral("Disk properties ..."));
    auto* panels = new QHBoxLayout;
    // The two panels share the width equally.
    panels->addWidget(Panel(QStringLiteral("File entry table (FAT):"), fatDiagram_, this), 1);
    panels->addWidget(Panel(QStringLiteral("Image contents:"), imageDiagram_, this), 1);
    // The dialog has only an OK button, which accepts and closes it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(buttons);
}

void TDiskPropertiesForm::Fill(const Tcommondiskimage& image) {
    // The first diagram shows the directory segments and the second the whole image's segments.
    // Both are rebuilt on each call.
    fatDiagram_->SetSegments(DirectorySegments(image));
    imageDiagram_->SetSegments(ImageSegments(image));
}

void TDiskPropertiesForm::Execute(const Tcommondiskimage* image) {
    // A null image shows nothing, and the diagrams keep the segments from the previous call.
    if (!image) return;
    Fill(*image);
    exec();
}
