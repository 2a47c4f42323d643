#pragma once

// The text of a PDF as pdftotext reads it (poppler-utils), keeping the
// layout; empty when it cannot be read.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmora::test
