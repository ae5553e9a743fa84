#pragma once

#include <QList>
#include <QString>

namespace vt {

// The grids' and filter dialogs' built-in texts: each English default with the
// Turkish text that replaces it, in the order of replacement.
struct GridText {
    QString english;
    QString turkish;
};

const QList<GridText>& gridTextTable();

// Installs the table for the whole program (once, before any grid exists).
void installGridTexts();
bool gridTextsInstalled();

// The text shown for an English default: Turkish once installed.
QString gridText(const QString& english);

} // namespace vt
