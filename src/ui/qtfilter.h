// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's dialog filters ("desc|*.a;*.b|...") in Qt's name filter form.

#include <QString>
#include <QStringList>

#include <string>

// One Qt name filter per entry: "description (*.a *.b)".
QStringList ToQtNameFilters(const std::string& filter);
// The same joined with ";;", as QFileDialog takes it.
QString ToQtFilter(const std::string& filter);
