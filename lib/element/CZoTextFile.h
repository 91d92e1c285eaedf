// The line-oriented text file that the element library's text forms are written to and read
// from. Lines go out with CR LF (the form the other programs of the suite read) and come back
// without their line end, whichever of LF or CR LF the file used; a last line without a line end
// is a line like the others (files written by hand or by other programs often end so), so a
// reader judges it by what it holds, as any line; but a text that carries the program's stamp as
// its first line was written whole by the program, and one whose last line has no line end was
// cut (CheckStampedWhole). Numbers are converted here,
// locale-free, so that no text form depends on the user's locale.
#pragma once

#include <QString>
#include <QStringView>

class QIODevice;

class CZoTextFile {
public:
    /// Works on an open device it does not own; `fileName` only names the file in messages.
    explicit CZoTextFile(QIODevice* device, const QString& fileName = QString());

    /// Writes `text`, each "\n" as CR LF, UTF-8. False (and an error) when the device fails.
    bool WriteString(const QString& text);
    /// Reads the next line without its line end (the last line of the file also when it has
    /// none). False at the end of the file or on error.
    bool ReadString(QString& line);
    /// ReadString of the first line a reader meets: a UTF-8 byte order mark and blank lines
    /// (spaces and tabs only) before it are no part of the text, as for CheckStampedWhole.
    /// False when the file holds no other line.
    bool ReadFirstLine(QString& line);
    /// True when the last ReadString found the end of the file.
    bool IsAtEnd() const { return m_atEnd; }
    /// Number of the line last read (1 for the first), for messages.
    int GetLineNumber() const { return m_line; }
    const QString& GetFileName() const { return m_fileName; }

    /// The first error met while reading or writing; empty when none. Readers of a text form
    /// record why a block was refused here, so callers can name the file and line.
    const QString& GetError() const { return m_error; }
    bool HasError() const { return !m_error.isEmpty(); }
    void SetError(const QString& text);
    void ClearError() { m_error.clear(); }

    /// "%g": shortest of six significant digits, as the C library writes it.
    static QString FormatG(double v);
    /// "%.8e", for example 3.33333333e-01.
    static QString FormatE8(double v);
    /// A whole field as a finite number (surrounding blanks allowed); false otherwise.
    static bool ParseDouble(QStringView text, double& v);
    /// A whole field as an integer (surrounding blanks allowed); false otherwise.
    static bool ParseInt(QStringView text, int& v);

    /// True for the stamp line the suite's writers put first, "#@<time> <program> [<kind>]": a
    /// text that begins with it was written by the program and is read only whole.
    static bool IsStampLine(QStringView line);
    /// For a text whose first line is the stamp: empty when the text is whole, else why it is taken
    /// for cut, naming the file and how to mend a hand edit. Whole means its last line ends with a
    /// line end and, with `endMark`, its last line that is not blank is `endMark`. The first line
    /// is the one a reader meets: after a UTF-8 byte order mark and blank lines. A text without
    /// the stamp is written by hand and read as written: always empty. Needs a device that can
    /// seek; leaves its position as it was.
    QString CheckStampedWhole(const QString& endMark = QString());

private:
    QIODevice* m_device;
    QString m_fileName;
    QString m_error;
    int m_line = 0;
    bool m_atEnd = false;
};
