// The post-processor's output workbook of one SEA model, read into plain records: the trim
// areas of every shell with their base layers and trim layers or absorption and insertion-loss
// spectra, the scan grid of each shell, the leaks with their TL and the leak insertion losses.
// The importer of the model's trim database applies the records; reading changes nothing. Every
// cell used is checked: a workbook that breaks the layout gives an error naming the workbook,
// the sheet, the row and the column, and no records.
#pragma once

#include "framework/CExcelWrapper.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

/// A damping or sheet layer under a trim (lengths in metres).
struct CQuillBaseLayer {
    bool dampingCoat = false;
    double thickness = 0.0;
    double density = 0.0;
    double youngsModulus = 0.0;
    double shearModulus = 0.0;
    double lossFactor = 0.1;
    double baseLoss = 0.0;
    QString identity; ///< six lines: part number, part name, material number, three material texts
};

/// One trim layer; kind 0 gap, 1 plate, 3 foam, 4 fibre (lengths in metres).
struct CQuillTrimLayer {
    QString database;
    int kind = -1;
    double thickness = 0.0;
    double secondThickness = 0.0;
    double density = 0.0;
    double youngsModulus = 0.0;
    double shearModulus = 0.0;
    double flowResistivity = 0.0;
    double porosity = 0.0;
    double tortuosity = 0.0;
    double lossFactor = 0.0;
    double poissonRatio = 0.0;
    bool switchOn = false;
    QString identity;
    double auxiliary[3] = {0.0, 0.0, 0.0};
};

/// The trim of one face of one area: layered, or given by spectra.
struct CQuillFaceTrim {
    std::vector<CQuillBaseLayer> baseLayers;
    bool bySpectra = false;
    std::vector<CQuillTrimLayer> layers;
    double areaDensity = 0.0;
    std::vector<double> frequencies;   ///< band centres of the spectra
    std::vector<double> absorption;    ///< per frequency; not above 0 read as 0, above 1 kept
    std::vector<double> insertionLoss; ///< per frequency
};

struct CQuillArea {
    int number = 0;
    double appliedFraction = 0.0; ///< of the face, cut so that a face's areas never exceed it
    CQuillFaceTrim facing;        ///< the face towards the block's cavity
    CQuillFaceTrim opposite;
};

struct CQuillShellBlock {
    QString shell;
    QString cavity;
    int row = 0;
    int axis[2] = {0, 0};                      ///< axis codes: +-1, +-2, +-3
    std::vector<std::pair<int, int>> gridRows; ///< (start in millimetres, point count)
    std::vector<CQuillArea> areas;
};

struct CQuillSheetLeak {
    QString name;
    QString shell;
    int row = 0;
    double depth = 0.0;
    double width = 0.0;
    double length = 0.0;
    double resistance = 0.0;
    int type = 0;           ///< 0 slit, 1 circular, 2 rectangular
    std::vector<double> tl; ///< per leak-sheet frequency; empty when the row gives none
};

struct CQuillLeakIL {
    QString name;
    QString shell;
    int row = 0;
    std::vector<double> il1;
    std::vector<double> il2;
};

struct CQuillOutputData {
    QString modelName;
    std::optional<int> autoUnpeak; ///< none: the key is absent, the setting stays
    double scanGridSize = 0.0;     ///< metres
    QStringList shellNames;        ///< every shell the output sheet names
    std::vector<CQuillShellBlock> shells;
    bool hasLeakSheet = false;
    std::vector<double> leakFrequencies;
    std::vector<CQuillSheetLeak> leaks;
    bool hasLeakILSheet = false;
    std::vector<double> leakILFrequencies;
    std::vector<CQuillLeakIL> leakILs;
};

class CQuillOutputWorkbook : public CExcelWrapper {
public:
    static inline const QString kConfigSheet = QStringLiteral("__Config__");
    /// The last row any sheet is read to.
    static constexpr int kLastRow = 65535;
    /// The last column of the leak sheets' frequency rows.
    static constexpr int kLastFrequencyColumn = 255;

    /// Reads the workbook; the leak IL sheet is not read for the base model. False with the
    /// reason in `error` (workbook, sheet, row and column) when the workbook breaks the layout.
    bool Read(const QString& path, bool isBaseModel, CQuillOutputData& data, QString* error);

private:
    class CStop {};
    [[noreturn]] void Fail(int row, int column, const QString& why);
    /// The text of the configuration value of a key; empty for none.
    QString ConfigValue(const QString& key);
    int LayerKind(const QString& database);
    bool SelectDataSheet(const QString& key, const QString& defaultName);
    int LastRow() const;
    /// A number cell: empty gives `empty`, a text that is no number stops the reading.
    double Number(int row, int column, double empty = 0.0);
    int Integer(int row, int column);
    double Positive(int row, int column, const char* what);
    std::vector<double> FrequencyRow(int row, int firstColumn);
    void ReadOutputSheet(CQuillOutputData& data);
    void ReadShellBlock(CQuillShellBlock& block, int& row);
    void ReadFace(CQuillFaceTrim& trim, int& row);
    void ReadLeakSheet(CQuillOutputData& data);
    void ReadLeakILSheet(CQuillOutputData& data);
    QString Identity(int row);

    QString m_path;
    QString m_error;
    int m_configSheet = -1;
};
