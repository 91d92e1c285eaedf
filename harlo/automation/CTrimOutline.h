// A model project's trim database as the model program's GetTrimOutline describes it (every
// shell's leaks and damping layers, both faces with their cavity, trims and layers), kept in step
// with the edits made since, and those edits queued for one EditTrims call. The ETL items walk
// and strip trims many times per item; with the outline they read it once and send their edits
// once, and the model program applies the same edits in the same order.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CTrimOutline {
public:
    /// The kinds of edit EditTrims takes (five numbers each: kind, face, trim, index, flag).
    enum EditKind {
        kDeleteAllLeaks = 1,
        kDeleteLeak = 2,
        kDeleteShellDamping = 3,
        kSetShellModified = 4,
        kSetFaceModified = 5,
        kDeleteLayer = 6,
        kDeleteTrimDamping = 7,
    };
    static constexpr int kEditStride = 5;

    struct Trim {
        int index = 0; ///< its place on the face: trims are never removed, so it stays
        bool userDefined = false;
        QStringList layers;  ///< type texts of the trim layers
        QStringList damping; ///< type texts of the damping layers after the plate
    };
    struct Face {
        bool present = false;
        QString cavity;
        std::vector<std::shared_ptr<Trim>> trims;
    };
    struct Shell {
        QString name;
        QStringList leaks;   ///< leak names
        QStringList damping; ///< type texts of the damping layers bonded to the plate
        Face faces[2];
    };

    /// Reads GetTrimOutline's answer; false (and empty) when it is malformed.
    bool Parse(const QStringList& tokens);
    /// The shell the database's Trims(name) gives: the first child of that name when it is a
    /// trim set; null when there is none.
    Shell* Find(const QString& name) const;

    // The edits: each changes the outline as the model program changes its database and joins
    // the queue. Indices are the caller's to check.
    void DeleteAllLeaks(Shell& shell);
    void DeleteLeak(Shell& shell, int i);
    void DeleteShellDamping(Shell& shell, int i);
    void SetShellModified(const Shell& shell, int face, bool flag);
    void SetFaceModified(const Shell& shell, int face, bool flag);
    void DeleteLayer(const Shell& shell, int face, Trim& trim, int i);
    void DeleteTrimDamping(const Shell& shell, int face, Trim& trim, int i);

    bool HasEdits() const { return !m_editShells.isEmpty(); }
    /// The queued edits as EditTrims takes them; the queue is empty after.
    void TakeEdits(QStringList* shells, QList<int>* edits);

private:
    void Queue(const QString& shell, int kind, int face, int trim, int index, bool flag);

    std::vector<std::unique_ptr<Shell>> m_shells;
    QHash<QString, Shell*> m_byName; // null for a name whose first child is no trim set
    QStringList m_editShells;
    QList<int> m_edits;
};
