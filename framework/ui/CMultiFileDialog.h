// A file dialog that returns every chosen path (several when the caller allows it).
#pragma once

#include <QFileDialog>
#include <QStringList>

class CMultiFileDialog : public QFileDialog {
    Q_OBJECT
public:
    /// Room the original gave the chosen names, in characters.
    static constexpr int kBufferSize = 51200;

    /// `openFile` true: an open dialog (several existing files), false: a save dialog. `filter`
    /// as "Text (*.txt)|*.txt|All (*.*)|*.*||" or in Qt's ";;" form.
    CMultiFileDialog(bool openFile, const QString& defaultExt = QString(), const QString& fileName = QString(),
                     const QString& filter = QString(), QWidget* parent = nullptr);

    /// The chosen full paths, in order, after the dialog was accepted.
    QStringList m_paths;

    /// A path chosen in a drive's root folder ("C:\\\\x") loses the second backslash.
    static QString FixRootPath(const QString& path);
    /// Filters in the original's "name|pattern|...||" form become Qt's name filters.
    static QStringList ConvertFilter(const QString& filter);

    void accept() override;
};
