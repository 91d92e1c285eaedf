// The analytical SEA model text: the tab-separated file (".dat", read falling back to ".txt")
// that travels beside a model file with what the model file alone lacks: shell areas,
// perimeters and masses, cavity surface areas and volumes, modal densities, wave numbers,
// intrinsic DLFs and CLFs per band. This class knows the layout only: it reads the file into
// plain rows (with their line numbers, so that a caller can name the line it rejects) and
// writes the tables; CASEAModelData applies the rows to its model and matrix.
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class CModelData;
class CZoData;
class CZoTextFile;

class CASEAModelText {
public:
    enum RowKind { kShell, kCavity, kModalDensity, kWaveNumber, kIntrinsicDlf, kClf };

    /// One data row. Shell rows hold {area, perimeter, mass}, cavity rows {surface area,
    /// volume}; spectrum, DLF and CLF rows one value per band of the reading data set.
    struct Row {
        RowKind kind = kShell;
        int line = 0;  ///< line number in the file, from 1
        QString name1; ///< field 2: the subsystem (the source of a CLF row)
        QString name2; ///< field 3 of a CLF row: the receiver
        std::vector<double> values;
    };

    /// Longest field the text may carry.
    static constexpr int kMaxFieldLength = 255;

    /// The row kind a line stands for: -1 for header lines (starting with "#"), empty lines
    /// and lines without a row tag.
    static int ClassifyLine(const QString& line);
    /// Splits a data row into its values. An empty number field reads as 0; a field that is not
    /// a number, a field longer than kMaxFieldLength or a row with fewer fields than its kind
    /// needs (`bandCount` values for the band tables) is refused with the reason in `error`.
    static bool ParseRow(const QString& line, RowKind kind, int bandCount, Row& row, QString& error);

    /// The text beside a model file: the file's extension replaced by ".dat".
    static QString MakeTextPath(const QString& modelFile);
    /// The text a model file is read with: the ".dat" beside it, else the ".txt" beside it
    /// (the ".dat" path when neither exists, so that the failure names it).
    static QString FindTextPath(const QString& modelFile);

    /// Reads the whole file into rows, in file order. False with a message naming the file
    /// and line when the file cannot be read, a row is malformed, or the file is cut short (it
    /// lacks the CLF table that ends every model text). A last line without its line end is
    /// read as any line.
    bool Read(const QString& path, int bandCount);
    const std::vector<Row>& GetRows() const { return m_rows; }
    /// Set when Read fails.
    const QString& GetError() const { return m_error; }
    /// True when Read failed because the file could not be opened or read at all.
    bool IsFileError() const { return m_fileError; }

    /// Writes the header and the six tables: shells and cavities from `model`, modal densities,
    /// wave numbers, intrinsic DLFs and CLFs from `data`. `textPath` is named in the header.
    static bool Write(CZoTextFile& file, const CModelData& model, CZoData& data, const QString& versionStamp,
                      const QString& textPath, const QDateTime& when);

private:
    std::vector<Row> m_rows;
    QString m_error;
    bool m_fileError = false;
};
