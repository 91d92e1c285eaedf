/*
 * Adapts Qt's file dialog to the caller's open or save settings, which the constructor translates
 * once. Accepting copies the selection through FixRootPath into m_paths, so that list is
 * meaningful only after acceptance.
 */
#include "framework/ui/CMultiFileDialog.h"

CMultiFileDialog::CMultiFileDialog(bool openFile, const QString& defaultExt, const QString& fileName,
                                   const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    setAcceptMode(openFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openFile ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    if (!defaultExt.isEmpty())
        setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        selectFile(fileName);
    const QStringList filters = ConvertFilter(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
}

QString CMultiFileDialog::FixRootPath(const QString& path)
{
    // The literal is a colon and two backslashes: C:\\x has five characters and becomes C:\x.
    if (path.size() > 4 && path.mid(1, 3) == QStringLiteral(":\\\\"))
        return path.left(2) + path.mid(3);
    return path;
}

QStringList CMultiFileDialog::ConvertFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    if (!filter.contains(u'|'))
        return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" splits into empty parts, so an empty name ends the list.
        if (parts[i].isEmpty())
            break;
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        // "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)"; a name with its own parenthesis is kept
        // as it is.
        out << (parts[i].contains(u'(') ? parts[i] : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return out;
}

void CMultiFileDialog::accept()
{
    QFileDialog::accept();
    // The base class can return without accepting, as when an overwrite is declined; m_paths then
    // keeps its former content.
    if (result() != QDialog::Accepted)
        return;
    m_paths.clear();
    for (const QString& path : selectedFiles())
        m_paths << FixRootPath(path);
}
