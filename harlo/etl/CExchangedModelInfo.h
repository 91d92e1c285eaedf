// What the "Settings of Replaced Model" dialog shows of a model the ETL replacement made: the
// model that was replaced, where the values came from, with or without flanking, the replaced
// SYSTEMs and the plates whose ETLs were replaced. It holds the project and both models by guard:
// their positions are looked up at each use, as Set As Default moves them.
#pragma once

#include "element/CMElementGuard.h"

#include <QList>
#include <QString>

class CHarloModelData;
class CHarloProject;

class CExchangedModelInfo {
public:
    static inline const QString kUserDefined = QStringLiteral("User defined");

    struct Plate {
        QString name;
        int plate = -1;
        QString side1;
        QString side2;
    };

    /// `model`: index of a replaced model (element type 108 or 111).
    explicit CExchangedModelInfo(int model);

    /// The replaced model's position now, -1 when it or its project is gone.
    int GetModel() const;
    /// The position of the model that was replaced, -1 when it is gone.
    int GetBaseModel() const;
    /// Whether the project or a model shown went since.
    bool IsGone() const;
    /// Called (maybe while the element is being destroyed) when the project or a model shown goes.
    void SetGoneNotice(const CMElementGuard::Notice& gone);
    /// 2 acoustic, 1 structural (by the first SYSTEM of its replacing group).
    int GetKind() const { return m_kind; }
    QString GetBaseName() const;
    /// "User defined", the source model's name, or empty.
    QString GetSourceText() const;
    /// "without flanking" (type 108) or "with flanking" (111).
    QString GetFlankingText() const;
    bool CanShowGraph() const { return WhyNoGraph().isEmpty(); }
    /// Why "Show ETL Graph" cannot run (the model or the model it replaced gone, no replaced
    /// ETLs), in the user's words; empty when it can.
    QString WhyNoGraph() const;
    /// Replaced SYSTEMs: (index in the default model's group, common name).
    QList<std::pair<int, QString>> GetSystems() const;
    /// The replaced plates of a SYSTEM.
    QList<Plate> GetPlates(int system) const;

    /// By keyed item `key` (a model ID), else by the name between brackets of the comment
    /// (the last pair for the replaced model, the first for the source).
    static int FindModel(const CHarloProject& project, int model, int key, bool lastBrackets);

private:
    int IndexOf(const CHarloModelData* model) const;

    CMElementPtr<CHarloProject> m_project;
    CMElementPtr<CHarloModelData> m_model;
    CMElementPtr<CHarloModelData> m_baseModel;
    bool m_hadBase = false;
    int m_kind = 2;
};
