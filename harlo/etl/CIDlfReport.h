// The negative intrinsic DLF report the model program writes while an ETL replacement corrects
// the loss-factor matrix of the new model: per band a header line "<band>Hz\tTDLF/CLFs", one
// line "<subsystem>\t<value>" per subsystem with an error, and an empty line. This reads it
// into rows for the check dialog.
#pragma once

#include <QList>
#include <QString>

class CIDlfReport {
public:
    /// One error subsystem of one band.
    struct Row {
        QString band;      ///< the band text of the header's first field, shown once per band
        QString subsystem;
        QString value;     ///< the value text exactly as written
    };
    /// The rows of one band: [first, first + count).
    struct Band {
        QString band;
        int first = 0;
        int count = 0;
    };

    /// Reads the report in place of the rows held; a file that cannot be opened changes nothing.
    bool Load(const QString& path, QString* error = nullptr);

    const QList<Row>& GetRows() const { return m_rows; }
    /// Bands with at least one error subsystem, in file order.
    const QList<Band>& GetBands() const { return m_bands; }

private:
    QList<Row> m_rows;
    QList<Band> m_bands;
};
