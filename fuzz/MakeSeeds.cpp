// sea_fuzz_seeds <examples folder> <seed folder>: the first inputs of the model program's fuzz
// targets, made from the sample car of examples/ by the program's own writers, one folder per
// target. (The design project's seed comes from sea_fuzz_design_seed: the two programs' libraries
// are never linked into one.)
#include "SmallDocument.h"

#include "shell/CRevoDataText.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "element/CZoData.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixMatFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CLockPassword.h"
#include "model/CModelProtection.h"
#include "gfx/COctaveManager.h"
#include "workbook/CWorkbook.h"

#include "BiffWorkbookWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

bool g_ok = true;

void Check(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "sea_fuzz_seeds: %s\n", qPrintable(what));
        g_ok = false;
    }
}

void CopyExample(const QDir& examples, const QString& name, const QDir& to)
{
    QFile::remove(to.filePath(name));
    Check(QFile::copy(examples.filePath(name), to.filePath(name)), QStringLiteral("cannot copy ") + name);
}

/// Writes a text through the element library's text file.
void WriteText(const QString& path, const std::function<bool(CZoTextFile&)>& body)
{
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        CZoTextFile file(&out, path);
        ok = body(file) && out.commit();
    }
    Check(ok, QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sea_fuzz_seeds <examples folder> <seed folder>\n");
        return 2;
    }
    CLockPassword::SetNewRecordIterations(1);
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QDir seeds(QString::fromLocal8Bit(argv[2]));
    auto folder = [&](const char* name) {
        seeds.mkpath(QString::fromLatin1(name));
        return QDir(seeds.filePath(QString::fromLatin1(name)));
    };

    CopyExample(examples, QStringLiteral("sample-car.ntf"), folder("model_file"));
    CopyExample(examples, QStringLiteral("sample-car.xml"), folder("model_file"));
    CopyExample(examples, QStringLiteral("sample-car.dat"), folder("analytical_text"));

    // Every other seed comes from the small document the import targets read into, so that the
    // names and bands of a seed are the model's and a read reaches the values it stores.
    QString error;
    std::unique_ptr<CRevoDoc> small = SmallDocument::Make(examples.path(), &error);
    if (!small) {
        std::fprintf(stderr, "sea_fuzz_seeds: %s\n", qPrintable(error));
        return 1;
    }
    CRevoDoc& doc = *small;
    CHSEAProject* base = doc.GetProject().GetModelProject(0);
    CASEAModelData* analytical = base->GetASEAData();
    CHSEAModelData* hybrid = base->GetHSEAData();
    Check(analytical && hybrid, QStringLiteral("the small document's base model lacks its data sets"));
    if (!g_ok)
        return 1;
    const CZoSubsystemTable& table = analytical->GetSubsystemTable();

    // Data texts: the data sets of the base model, one of them also as an archive.
    const QDir data = folder("data_text");
    int n = 0;
    for (CMElement* child : base->GetChildren())
        if (DynamicDowncast<CZoData>(child))
            Check(base->ExportDataFile(data.filePath(QStringLiteral("set%1.txt").arg(++n)), child, false) == 1,
                  QStringLiteral("cannot export ") + child->GetName());
    Check(base->ExportDataFile(data.filePath(QStringLiteral("hybrid.arc")), hybrid, true) == 1,
          QStringLiteral("cannot export the hybrid data as an archive"));
    Check(CRevoDataText::WriteHSEAModel(*hybrid, doc.GetProject().GetInputSubsystems(),
                                        data.filePath(QStringLiteral("hybrid-model.txt")), doc.GetVersionStamp(),
                                        QDateTime::currentDateTime(), &error),
          error);
    // Experimental SEA data: the data set part, the matrix, two vectors, three unfixed matrices.
    const CZoMatFunc* M = analytical->GetEtaMatrix();
    const CZoVecFunc* density = analytical->GetModalDensity();
    WriteText(data.filePath(QStringLiteral("experimental.txt")), [&](CZoTextFile& file) {
        if (!file.WriteString(QStringLiteral("#Experimental SEA Data\n")) || !analytical->CZoData::Export(file)
            || !M->Export(file) || !density->Export(file) || !density->Export(file))
            return false;
        for (int type : {57, 63, 85}) {
            const CZoUnfixMatFunc m(QStringLiteral("Exp"), table, table, type == 63 ? 1 : analytical->GetFreqCount(),
                                    nullptr, type);
            if (!m.Export(file))
                return false;
        }
        return true;
    });

    // Input-power files: one watt on one source, and real powers on two inputs.
    const QDir power = folder("input_power");
    for (int inputs : {1, 2}) {
        auto set = std::make_unique<CHSEAGeneralData>(QStringLiteral("P%1").arg(inputs), nullptr, 60,
                                                      analytical->GetFreqDomainType(), analytical->GetStartFreq(),
                                                      analytical->GetEndFreq());
        set->SetKind(CHSEAGeneralData::kInputPowers);
        for (int i = 0; i < inputs; ++i)
            set->CreateInputPowerFunc(table.GetAt(table.GetCount() - 1 - i), CHSEAGeneralData::kInputPower);
        Check(base->ExportDataFile(power.filePath(QStringLiteral("1W[P%1].txt").arg(inputs)), set.get(), false) == 1,
              QStringLiteral("cannot write an input-power file"));
    }

    // CLF magnification XML with two pairs of the model and a factor of each, read back as the
    // fuzz target reads it: a seed whose pairs the model lacks never reaches a stored factor.
    {
        CClfMagData& mag = analytical->GetClfMagData();
        mag.RemoveAll();
        // The names as the model's subsystem table holds them, which the reader checks against.
        mag.AddPair(table.GetAt(0), table.GetAt(1));
        mag.AddPair(table.GetAt(2), table.GetAt(3));
        mag.SetValue(0, 1, 0.5);
        mag.SetValue(1, 0, 2.5);
        const QString xml = folder("clf_mag_xml").filePath(QStringLiteral("jct.xml"));
        Check(mag.WriteXml(xml), mag.GetLastError());
        mag.RemoveAll();
        Check(analytical->ImportClfMagXml(xml) && mag.GetCount() == 2 && mag.GetValue(0, 1) == 0.5
                  && mag.GetValue(1, 0) == 2.5,
              QStringLiteral("the CLF magnification seed does not read back into the model"));
    }

    // A data sheet of total DLFs over the model's first subsystem: the workbook target's seed.
    {
        auto book = CWorkbook::CreateNew();
        CWorksheet& sheet = *book->GetSheet(1);
        const int bands = analytical->GetFreqCount();
        sheet.SetText(1, 1, QStringLiteral("#@seed"));
        sheet.SetText(4, 1, QStringLiteral("#Total DLFs Data"));
        sheet.SetText(5, 1, QStringLiteral("Seed DLFs"));
        sheet.SetText(6, 1, QString::number(analytical->GetFreq(0)));
        sheet.SetText(6, 2, QString::number(analytical->GetFreq(bands - 1)));
        sheet.SetText(10, 2, table.GetAt(0));
        for (int b = 0; b < bands; ++b) {
            sheet.SetText(11 + b, 1, QString::number(analytical->GetFreq(b)));
            sheet.SetText(11 + b, 2, QStringLiteral("0.01"));
        }
        try {
            book->Save(folder("workbook").filePath(QStringLiteral("dlfs.xlsx")));
        } catch (const CWorkbookError& e) {
            Check(false, e.GetMessage());
        }
        // The same sheet as an old workbook: the .xls target's seed.
        const QString old = folder("xls").filePath(QStringLiteral("dlfs.xls"));
        Check(BiffWorkbookWriter::Write(*book, old), QStringLiteral("cannot write the old workbook seed"));
        try {
            Check(CWorkbook::Open(old)->GetSheet(1)->GetText(4, 1) == QStringLiteral("#Total DLFs Data"),
                  QStringLiteral("the old workbook seed does not read back"));
        } catch (const CWorkbookError& e) {
            Check(false, e.GetMessage());
        }
    }

    // The document itself, with a lock: the document target's seed.
    base->GetPanelProtection()->SetLock(1, QStringLiteral("pw"));
    Check(doc.DoSave(folder("revo_document").filePath(QStringLiteral("small.revo"))),
          QStringLiteral("cannot save the small document"));

    return g_ok ? 0 : 1;
}
