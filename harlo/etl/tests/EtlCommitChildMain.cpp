// The design program as a test kills it: opens a design project as its document, calculates its
// acoustic ETLs on the fake model program and dies (exit status 3) at the n-th rename of a file
// it puts in place (0: never). Run by the engine's tests, which look at what the files are after
// the next start.
//
//   sea_harlo_etl_commit_child <project.hlo> <marker folder> <n>
#include "FakeRevo.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloIds.h"
#include "etl/CEtlCalcCommand.h"
#include "etl/CEtlCalcSystem.h"
#include "gfx/COctaveManager.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 1;
    CAtomicFile::SetMarkerFolder(QString::fromLocal8Bit(argv[2]));
    const int dieAt = QByteArray(argv[3]).toInt();
    CHarloDoc doc(nullptr);
    if (!doc.OnOpenDocument(QString::fromLocal8Bit(argv[1])))
        return 1;
    const CHarloModelData* base = doc.GetProject()->GetModel(1);
    for (int b = 0; base && b < base->GetFreqCount(); ++b)
        FakeRevo::Config().freqs.push_back(base->GetOctaveManager()->GetFreq(b));
    CEtlCalcSystem::SetRevoFactory(FakeRevo::Factory());
    int renames = 0;
    CAtomicFile::SetBeforeRenameHook([&] {
        if (++renames == dieAt)
            ::_exit(3); // killed
    });
    CEtlCalcRequest request;
    request.kind = kHarloKindAcoustic;
    request.level = 4;
    request.recalculate = true; // the target SPLs too, into the model document
    return CEtlCalcCommand::Run(request).ok ? 0 : 2;
}
