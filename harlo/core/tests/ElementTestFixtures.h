// Small fixtures shared by the tests of the project tree: a recording user interface, a fake
// current document, and models with named cavities and parts groups.
#pragma once

#include "archive/CArchive.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"

#include <QStringList>

#include <initializer_list>
#include <memory>

class RecordingUi : public IHarloUserInteraction {
public:
    RecordingUi() { m_previous = SetHarloUserInteraction(this); }
    ~RecordingUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        messages << text;
        return answer;
    }
    QStringList messages;
    Answer answer = Answer::No;

private:
    IHarloUserInteraction* m_previous = nullptr;
};

class FakeDocument : public IHarloDocumentContext {
public:
    FakeDocument(CHarloProject* project, const QString& path) : m_project(project), m_path(path)
    {
        m_previous = SetCurrentHarloDocument(this);
    }
    ~FakeDocument() override { SetCurrentHarloDocument(m_previous); }
    CHarloProject* GetProject() const override { return m_project; }
    QString GetPathName() const override { return m_path; }

private:
    CHarloProject* m_project;
    QString m_path;
    IHarloDocumentContext* m_previous = nullptr;
};

inline void AddCavities(CHarloModelData& model, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        auto* s = new TAG_SUBSYSTEM;
        s->strName = QString::fromLatin1(n);
        model.GetSubsystemList(2).Add(s);
    }
    model.EnsureSystemGroups();
}

/// A parts group of list `list` that faces the given cavities.
inline int AddPanel(CHarloModelData& model, int list, const QString& name, std::initializer_list<int> cavities)
{
    auto* g = new TAG_PARTSGROUP;
    g->strName = name;
    for (int c : cavities)
        g->cavities1.Add(c);
    g->nIndex = model.GetPartsGroupList(list).GetSize();
    return model.GetPartsGroupList(list).Add(g);
}

/// Writes the object's own data (no object record) and reads it into a fresh object of T.
template <class T>
std::unique_ptr<T> RoundTrip(T& object)
{
    QByteArray buffer;
    {
        CArchive out(CArchive::store, &buffer);
        object.Serialize(out);
    }
    auto copy = std::make_unique<T>();
    CArchive in(CArchive::load, &buffer);
    copy->Serialize(in);
    return copy;
}
