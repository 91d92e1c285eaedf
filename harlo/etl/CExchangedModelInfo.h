// What the "Settings of Replaced Model" dialog shows of a model the ETL replacement made: the
// model that was replaced, where the values came from, with or without flanking, the replaced
// SYSTEMs and the plates whose ETLs were replaced.
#pragma once

#include <QList>
#include <QString>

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

    int GetModel() const { return m_model; }
    /// The model that was replaced, -1 when it is gone.
    int GetBaseModel() const { return m_baseModel; }
    /// 2 acoustic, 1 structural (by the first SYSTEM of its replacing group).
    int GetKind() const { return m_kind; }
    QString GetBaseName() const;
    /// "User defined", the source model's name, or empty.
    QString GetSourceText() const;
    /// "without flanking" (type 108) or "with flanking" (111).
    QString GetFlankingText() const;
    bool CanShowGraph() const;
    /// Replaced SYSTEMs: (index in the default model's group, common name).
    QList<std::pair<int, QString>> GetSystems() const;
    /// The replaced plates of a SYSTEM.
    QList<Plate> GetPlates(int system) const;

    /// By keyed item `key` (a model ID), else by the name between brackets of the comment
    /// (the last pair for the replaced model, the first for the source).
    static int FindModel(const CHarloProject& project, int model, int key, bool lastBrackets);

private:
    CHarloProject* m_pProject;
    int m_model;
    int m_baseModel = -1;
    int m_kind = 2;
};
