// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtfilter.h"

QStringList ToQtNameFilters(const std::string& filter) {
    QStringList items = QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size()))
                            .split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        // Qt reads the patterns from the last parentheses, so the description's
        // own "(*.a;*.b)" is replaced by the blank-separated list.
        QString description = items[i];
        qsizetype open = description.indexOf(QLatin1Char('('));
        if (open >= 0) description.truncate(open);
        description = description.trimmed();
        QString patterns = items[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        nameFilters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return nameFilters;
}

QString ToQtFilter(const std::string& filter) { return ToQtNameFilters(filter).join(QStringLiteral(";;")); }
