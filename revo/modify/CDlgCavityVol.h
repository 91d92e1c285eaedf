// The rules of the cavity volume points dialog: per cavity of the base model a list of points
// "x,y,z" (metres) that the scaling of the hybrid model reads. Points are added as typed,
// deleted, or imported for several cavities from a workbook ("Cavity" rows naming a cavity, point
// rows below them, "END" to finish). Everything happens on copies of the model project's point
// sets: OK writes them back, Cancel leaves the project as it was, and an import that does not
// reach its "END" row changes nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CCVPoint;
class CHSEAProject;
class CModelData;

class CDlgCavityVol {
public:
    static constexpr int kResource = 5119;
    /// The rows an import reads at most.
    static constexpr int kMaxImportRows = 65535;

    struct Point {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    /// A row of the point list: its number over the rows shown, and the point.
    struct Row {
        int number = 0;
        Point point;
    };
    /// The text of a workbook cell (row and column from 1); empty outside the sheet.
    using CellReader = std::function<QString(int row, int column)>;

    /// The first three comma-separated pieces as numbers (blanks before a number and text after
    /// it ignored); false when fewer than three are non-empty numbers.
    static bool ParsePoint(const QString& text, Point& point);

    explicit CDlgCavityVol(CHSEAProject* project);
    ~CDlgCavityVol();
    CDlgCavityVol(const CDlgCavityVol&) = delete;
    CDlgCavityVol& operator=(const CDlgCavityVol&) = delete;

    bool IsValid() const { return m_model != nullptr; }
    /// The geometry model's cavities, in model order.
    const QStringList& GetCavities() const { return m_cavities; }
    /// Chooses a cavity (its set is made when missing); an empty name chooses none.
    void ChooseCavity(const QString& cavity);
    const QString& GetCavity() const { return m_cavity; }
    /// The points of the chosen cavity that parse; texts that do not are kept but not shown.
    std::vector<Row> GetRows() const;
    /// Appends the text as typed; false, with "Invalid (x,y,z) values.", when it does not parse
    /// (and false without a chosen cavity).
    bool AddPoint(const QString& text);
    /// Deletes the point shown in that list row; false when there is none.
    bool DeletePoint(int row);

    /// Reads the points of a workbook's first sheet; false, with "Faild to Import", when the file
    /// cannot be read or has no "END" row (nothing changes then).
    bool ImportWorkbook(const QString& path);
    /// The same over any cells.
    bool ImportCells(const CellReader& cell);

    /// The working copy of a cavity's point texts (null when it has no set).
    const QStringList* GetPointTexts(const QString& cavity) const;
    bool IsModified() const { return m_modified; }
    /// OK: the model project's point sets become the working sets.
    void Commit();

private:
    struct Set {
        QString name;
        QStringList points;
    };
    Set* FindSet(const QString& cavity);
    Set& GetOrAddSet(const QString& cavity);

    CHSEAProject* m_project;
    CModelData* m_model = nullptr;
    QStringList m_cavities;
    QString m_cavity;
    std::vector<Set> m_sets;
    bool m_modified = false;
};
