// LibreOffice for the tests that open our files with it: its program and whether it can open a
// presentation. Debian splits LibreOffice into packages, and a machine with only Calc
// (libreoffice-calc-nogui, a common install) has `soffice` without the Impress module, which
// converts no .pptx. A module is there when its registration is: `impress.xcd` under the
// installation's share/registry (as LibreOffice installs it) or share/.registry (Debian's
// packages), the installation being the parent of the program folder `soffice` lives in.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

struct SeaLibreOffice {
    QString program; ///< the soffice to run; empty when there is none
    QString whyNot;  ///< why a presentation cannot be opened; empty when it can
};

/// LibreOffice as `soffice` gives it: the one named by SEA_SOFFICE, else the one on the path.
inline SeaLibreOffice FindLibreOfficeImpress(QString soffice = QString())
{
    if (soffice.isEmpty())
        soffice = qEnvironmentVariable("SEA_SOFFICE");
    if (soffice.isEmpty())
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    SeaLibreOffice found;
    if (soffice.isEmpty() || !QFileInfo(soffice).isExecutable()) {
        found.whyNot = QStringLiteral("LibreOffice (soffice, Debian package libreoffice-impress) is not installed");
        return found;
    }
    found.program = soffice;
    // /usr/bin/soffice is a link into the program folder.
    const QString real = QFileInfo(soffice).canonicalFilePath();
    const QDir installation(QFileInfo(real).absolutePath() + QStringLiteral("/.."));
    for (const char* registry : {"share/registry/impress.xcd", "share/.registry/impress.xcd"}) {
        if (QFileInfo::exists(installation.filePath(QLatin1String(registry))))
            return found;
    }
    found.whyNot = QStringLiteral("LibreOffice at %1 has no Impress (no impress.xcd in %2): it cannot open a "
                                  "presentation (Debian package libreoffice-impress)")
                       .arg(soffice, QDir::cleanPath(installation.filePath(QStringLiteral("share"))));
    return found;
}
