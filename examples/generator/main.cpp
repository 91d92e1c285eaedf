// sea_model_generator: writes the sample car's files or a synthetic model of a given size.
//   sea_model_generator sample <folder>            sample-car.ntf, .xml and .dat in <folder>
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
        QString error;
        if (!WriteModel(model, dir.filePath(QStringLiteral("sample-car.ntf")), false)
            || !WriteModel(model, dir.filePath(QStringLiteral("sample-car.xml")), true))
            return 1;
        if (!ModelGenerator::WriteAseaText(model, QStringLiteral("sample-car.dat"), kStamp, kDate, &error)
            && !error.isEmpty())
            return Fail(error);
        // The text names itself by its plain file name; move it where it belongs.
        const QString target = dir.filePath(QStringLiteral("sample-car.dat"));
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(QStringLiteral("sample-car.dat")).absoluteFilePath()) {
            QFile::remove(target);
            if (!QFile::rename(QStringLiteral("sample-car.dat"), target))
                return Fail(QStringLiteral("cannot move sample-car.dat to %1").arg(target));
        }
        std::printf("sample car: %d subsystems\n", int(model.GetSubsystemSet()->GetAllSubsystemsList().GetSize()));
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
