// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon for every action a toolbar shows: the icon theme's picture where
// the theme has one (looked up each time it is drawn, so a change of theme
// shows at once), else a drawn pictogram, so that no toolbar button is ever
// text only (and wide).

#include <QIcon>
#include <QString>
#include <QStringList>

#include <string>

class QStyle;

// The style is not needed any more; kept so that callers need not change.
QIcon ActionIcon(const std::string& actionName, const QStyle* style = nullptr);

// The icon theme choice of the options: empty follows the desktop's theme,
// kOwnIconsChoice shows the drawn pictograms only, any other text names an
// installed theme ("breeze", "Adwaita").
inline constexpr const char* kOwnIconsChoice = "-";
void UseIconTheme(const QString& choice);
// The theme the desktop names (through Qt's platform theme); empty when
// there is none, as under a bare X server.
QString DesktopIconTheme();
// The theme in use; empty when actions show the drawn pictograms.
QString ActiveIconTheme();
// The icon themes installed in the theme folders, by folder name, sorted.
QStringList InstalledIconThemes();
