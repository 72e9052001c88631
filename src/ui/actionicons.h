#pragma once
// An icon for every action a toolbar shows: the desktop theme's icon where
// it has one, else the style's standard icon, else a small drawn badge, so
// that no toolbar button is ever text only (and wide).

#include <QIcon>

#include <string>

class QStyle;

QIcon ActionIcon(const std::string& actionName, const QStyle* style);
