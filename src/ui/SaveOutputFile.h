#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace vt {

enum class OutputFileKind { Pdf, Excel };

// The "Farklı Kaydet" road of every file output: asks for the file (PDF or
// Excel files), gives the name its extension, makes the content only then and
// writes it through a temporary file; says in Turkish what to check when the
// content is empty or the file cannot be written.
void SaveOutputFile(QWidget* parent, OutputFileKind kind, const std::function<QByteArray()>& produce);

} // namespace vt
