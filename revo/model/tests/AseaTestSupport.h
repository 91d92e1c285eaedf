// Test doubles and fixtures of the analytical data tests: a document context whose model
// projects, options and answers the test sets, and a small model written as a model file.
#pragma once

#include "SeaTestPaths.h"

#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoSubsystemTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace asea_test {

/// Copies the sample vehicle's model file and the model text beside it (which the import looks
/// for there) into `folder` as car.ntf and car.dat.
inline bool CopySampleCar(const QDir& folder)
{
    for (const char* ext : {"ntf", "dat"})
        if (!QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, folder.filePath(QStringLiteral("car.") + ext)))
            return false;
    return true;
}

/// Records every message; answers questions with `answer`.
class RecordingUI : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned) override
    {
        messages << text;
        return answer;
    }
    QStringList messages;
    int answer = kIdOk;
};

/// A document of the given model projects (not owned) with options the test changes.
class TestContext : public IRevoProjectContext {
public:
    TestContext() : m_scope(this) {}
    CHSEAProject* GetModelProject(int index) const override
    {
        return index >= 0 && index < int(projects.size()) ? projects[size_t(index)] : nullptr;
    }
    int IndexOfModelProject(const CHSEAProject* project) const override
    {
        for (size_t i = 0; i < projects.size(); ++i)
            if (projects[i] == project)
                return int(i);
        return -1;
    }
    CHSEAOptions* GetActiveOptions() const override { return const_cast<CHSEAOptions*>(&options); }
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return QString(); }
    IRevoUserInteraction& UserInteraction() const override { return const_cast<RecordingUI&>(ui); }
    QString GetVersionStamp() const override { return QStringLiteral("Revo Test 1.0"); }

    std::vector<CHSEAProject*> projects;
    CHSEAOptions options;
    RecordingUI ui;

private:
    CRevoContextScope m_scope;
};

/// The source tree (holds examples/).
inline QString SourceDir() { return SeaSourceDir(); }

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// A small model: two mirrored plates and a third plate around one cavity, octave bands
/// 125 to 4000 Hz (six bands), line junctions between the plates and a cavity-panel pair.
inline QByteArray SmallModelNtf()
{
    return "SEAMODEL format=1 version=\"test\"\n"
           "BANDS domain=1 first=125 last=4000\n"
           "FLUID \"Air\" density=1.21 c=343\n"
           "SOLID \"Steel\" density=7850 E=2.1e+11 G=8e+10 eta=0.001 etamass=0\n"
           "SOLID \"Damp\" density=1600 E=1e+09 G=4e+08 eta=0.3 etamass=0\n"
           "UNIFORM \"Steel 1.0\" material=\"Steel\" thickness=0.001 settings=(0,1,0)\n"
           "COMPOSITE \"Floor\" settings=(0,1,0)\n"
           "LAYER \"Floor\" material=\"Steel\" thickness=8e-04 second=0 code=2\n"
           "LAYER \"Floor\" material=\"Damp\" thickness=0.002 second=0 code=2\n"
           "SHELL \"Door-L\" kind=1 area=1 perimeter=4 xsection=\"Steel 1.0\" waves=7 center=(0,1,0) normal=(0,1,0)\n"
           "SHELL \"Door-R\" kind=1 area=1 perimeter=4 xsection=\"Steel 1.0\" waves=7 center=(0,-1,0) normal=(0,-1,0)\n"
           "SHELL \"Floor\" kind=1 area=2 perimeter=6 xsection=\"Floor\" waves=7 center=(0,0,0) normal=(0,0,-1)\n"
           "CAVITY \"Cabin\" volume=2 surface=10 fluid=\"Air\" center=(0,0,1)\n"
           "CAVITY \"Outside\" volume=100 surface=130 fluid=\"Air\" center=(0,0,-5)\n"
           "FACE 1 shell=\"Door-L\" pos=\"Outside\" neg=\"Cabin\"\n"
           "FACE 2 shell=\"Door-R\" pos=\"Outside\" neg=\"Cabin\"\n"
           "FACE 3 shell=\"Floor\" pos=\"Outside\" neg=\"Cabin\"\n"
           "LINEJUNCTION \"J1\" length=1 subsystems=(\"Door-L\",\"Floor\")\n"
           "LINEJUNCTION \"J2\" length=1 subsystems=(\"Door-R\",\"Floor\")\n"
           "LINEJUNCTION \"J3\" length=0.5 subsystems=(\"Door-L\",\"Door-R\")\n"
           "END\n";
}

/// Model text rows of the small model (single-wave names), to be completed by the test.
inline QByteArray SmallModelTextHead()
{
    return "#@01/01/2024 00:00 test [ASEA]\r\n# small.dat\r\n#\r\n"
           "\r\n#Shell\tName\tPhysical Properties\tArea [m2]\tThickness [m]\tPerimeter [m]\tMass [kg]\r\n"
           "<Shell>\tDoor-L\tSteel 1.0\t1.5\t0.001\t5\t12\tNone\tNone\t\r\n"
           "\r\n#Cavity\tName\tFluid\tSurface Area [m2]\tVolume [m3]\r\n"
           "<Cavity>\tCabin\tAir\t11\t2.5\t\r\n"
           "\r\n#Modal Density\tSubsystem\t\t125Hz\t250Hz\t500Hz\t1000Hz\t2000Hz\t4000Hz\r\n"
           "<Modal Density>\tDoor-L-F\t\t2\t2\t2\t2\t2\t2\r\n"
           "<Modal Density>\tDoor-R-F\t\t2\t2\t2\t2\t2\t2\r\n"
           "<Modal Density>\tFloor-F\t\t4\t4\t4\t4\t4\t4\r\n"
           "<Modal Density>\tCabin-\t\t0.5\t1\t2\t4\t8\t16\r\n";
}

} // namespace asea_test
