// What the TL/IL/absorption analysis computes for one panel, on the panel's own model-program
// process (a worker thread): the panel's TL split into whole panel, without leaks, leaks, plate
// with damping, plate, bare plate and damping; the leak TLs; the IL of all trims and of each
// trim part towards each cavity, with and without the coverage effect; and the absorption of
// the trims. Stripped work copies of the model project give the plate and part values; each
// copy is removed right after use, so that at most one exists at a time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CDispatch;
class CMirelData;
class CMirelSubsystem;
class CRevoModelProject;
class CZoCOM_Trims;

/// The engine's values the panel calculation reads.
struct MirelPanelInput {
    int bandCount = 0;
    int mode = 1;
    QStringList partNumbers;
    QStringList partNames;
    QStringList platePartNumbers;
    /// Called between steps; throws to end the item (the run was aborted).
    std::function<void()> checkAbort;
    /// One progress step made.
    std::function<void()> step;
};

class CMirelPanelCalc {
public:
    CMirelPanelCalc(CMirelSubsystem& item, const MirelPanelInput& in);
    ~CMirelPanelCalc();

    /// Builds the item's panel element (detached, into item.result); false when a step failed
    /// (the elements made so far stay).
    bool Run();

    /// How the stripping classes a layer of part number `number`: 0 deleted, 1 kept and counted
    /// as covering, 2 kept as a plate part.
    static int ClassifyLayer(const QString& number, bool allParts, const QStringList& partNumbers,
                             const QStringList& platePartNumbers, bool dropPlateParts, const QString& part);
    /// The part number of a layer: the first line of its type text without a leading "[tag]".
    static QString LayerPartNumber(const QString& typeString);

private:
    struct Strip {
        QString cavity;         ///< side cavity whose opposite face is emptied; empty: none
        QString part;           ///< a single part; empty: none
        bool removeLeaks = true;
        bool removeDamping = true;
        bool allParts = false;
        bool dropPlateParts = true;
    };
    /// A stripped work copy, removed when it goes.
    class WorkCopy;

    CMirelData* NewChild(CMirelData* parent, const QString& name, int type, double value = -307.0);
    bool PlateTL(CMirelData* e, int kind);
    bool Leaks(CMirelData* allLeaks);
    double DampingArea();
    bool BasePlate(CMirelData* e, CMirelData* e2, bool removeDamping, bool dropPlateParts);
    bool Parts(int side, const QString& part, CMirelData* e, const CMirelData* bare);
    bool AbsorptionParts(int side, const QString& part, CMirelData* e, const CMirelData* bare);
    void TrimIl(int side, const QString& part, CMirelData* e, const CMirelData* bare);
    bool Fail(const QString& message);
    bool CopyInto(CMirelData* e, const CDispatch& data);
    void PartsOfSide(int side, CMirelData* except, CMirelData* bare, CMirelData* bareAc);

    CMirelSubsystem& m_item;
    const MirelPanelInput& m_in;
    QString m_name;
    QString m_target;
};
