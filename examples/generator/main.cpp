// sea_model_generator: writes the sample car's files or a synthetic model of a given size.
//   sea_model_generator sample <folder>            sample-car.ntf, .xml and .dat in <folder>
//   sea_model_generator flat-sample <folder>       Jolt_BASE.ntf and .dat (the flat-sample rig)
//   sea_model_generator grid <subsystems> <file>   a grid model (".xml" or ".ntf" by extension)
//                                                  and, with --dat, its ".dat" beside it

#include "ModelGenerator.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString kStamp = QStringLiteral("sea_model_generator 1.0");
// A fixed date keeps the committed sample files identical from one run to the next.
const QString kDate = QStringLiteral("01/01/2024 00:00");

int Fail(const QString& what)
{
    std::fprintf(stderr, "sea_model_generator: %s\n", qPrintable(what));
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: sea_model_generator sample <folder>\n"
                         "       sea_model_generator flat-sample <folder>\n"
                         "       sea_model_generator grid <subsystems> <file.ntf|file.xml> [--dat]\n");
    return 2;
}

bool WriteModel(CModelData& model, const QString& path, bool xml)
{
    if (!model.ExportFor206(path, kStamp, xml)) {
        Fail(model.GetLastError());
        return false;
    }
    return true;
}

/// Writes the analytical model text `name` (".dat") into `dir`; the text names itself by its
/// plain file name, so it is written in the working folder and moved.
bool WriteDat(const CModelData& model, const QDir& dir, const QString& name)
{
    QString error;
    if (!ModelGenerator::WriteAseaText(model, name, kStamp, kDate, &error) && !error.isEmpty()) {
        Fail(error);
        return false;
    }
    const QString target = dir.filePath(name);
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(name).absoluteFilePath()) {
        QFile::remove(target);
        if (!QFile::rename(name, target)) {
            Fail(QStringLiteral("cannot move %1 to %2").arg(name, target));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("sample")) {
        const QDir dir(args[1]);
        CModelData model;
        ModelGenerator::BuildSampleCar(model);
        const QString problem = model.Validate();
        if (!problem.isEmpty())
            return Fail(problem);
        if (!WriteModel(model, dir.filePath(QStringLiteral("sample-car.ntf")), false)
            || !WriteModel(model, dir.filePath(QStringLiteral("sample-car.xml")), true))
            return 1;
        if (!WriteDat(model, dir, QStringLiteral("sample-car.dat")))
            return 1;
        std::printf("sample car: %d subsystems\n", int(model.GetSubsystemSet()->GetAllSubsystemsList().GetSize()));
        return 0;
    }
    if (args.size() >= 2 && args[0] == QLatin1String("flat-sample")) {
        const QDir dir(args[1]);
        if (!dir.exists() && !QDir().mkpath(dir.path()))
            return Fail(QStringLiteral("cannot make the folder %1").arg(dir.path()));
        CModelData model;
        ModelGenerator::BuildFlatSample(model);
        const QString problem = model.Validate();
        if (!problem.isEmpty())
            return Fail(problem);
        if (!WriteModel(model, dir.filePath(QStringLiteral("Jolt_BASE.ntf")), false)
            || !WriteDat(model, dir, QStringLiteral("Jolt_BASE.dat")))
            return 1;
        std::printf("flat sample: %d subsystems\n", int(model.GetSubsystemSet()->GetAllSubsystemsList().GetSize()));
        return 0;
    }
    if (args.size() >= 3 && args[0] == QLatin1String("grid")) {
        bool ok = false;
        const int count = args[1].toInt(&ok);
        if (!ok || count < 1 || count > 1000000)
            return Usage();
        CModelData model;
        const int made = ModelGenerator::BuildGridModel(model, count);
        const QString path = args[2];
        const bool xml = path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
        if (!WriteModel(model, path, xml))
            return 1;
        if (args.contains(QLatin1String("--dat"))) {
            QFileInfo info(path);
            const QString dat = info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat"));
            QString error;
            if (!ModelGenerator::WriteAseaText(model, dat, kStamp, kDate, &error))
                return Fail(error);
        }
        std::printf("grid model: %d subsystems\n", made);
        return 0;
    }
    return Usage();
}
