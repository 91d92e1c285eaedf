// Every object that carries data calculated from a locked model project stays bound to that
// project's lock, whatever member made it: one client makes each such object of the locked base
// model (results, the one-watt solution, their vectors, levels and contribution tables, the
// viewers' tables, the calculated loss factors and copies of all of them), another client tries to
// put each into another model project and into that project's analytical data. Nothing arrives.
#include "RevoBusClients.h"

#include "automation/CDispatch.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "shell/CRevoApp.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "SeaRevoServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace RevoBusClients;

const QString kLockedCabin = QStringLiteral("Cabin front");
const QString kLockedPlate = QStringLiteral("Roof front");
const QString kLockedText = QStringLiteral("The model is locked");

CDispatch LockedCall(CDispatch object, const char* member, const QVariantList& args = {})
{
    CDispParams params(int(args.size()));
    for (int i = 0; i < args.size(); ++i)
        params.SetArg(i, args[i]);
    return object.CallDispatch(QLatin1String(member), &params);
}

CDispatch LockedGet(CDispatch object, const char* member, const QVariantList& args = {})
{
    CDispParams params(int(args.size()));
    for (int i = 0; i < args.size(); ++i)
        params.SetArg(i, args[i]);
    return object.GetDispatch(QLatin1String(member), &params);
}

/// Elements in the subtree of an element, counted over the bus.
long LockedCountElements(CDispatch element)
{
    long n = 1;
    const long children = element.GetLong(QStringLiteral("ChildCount"));
    for (long i = 0; i < children; ++i)
        n += LockedCountElements(LockedGet(element, "Child", {int(i)}));
    return n;
}

using RevoLockedResultsServerTest = SeaRevoServer::Fixture;

TEST_F(RevoLockedResultsServerTest, NoObjectCalculatedFromALockedModelEntersAnotherModel)
{
    // The sample document with its base model locked, as a user leaves it.
    const QString document = m_dir.filePath(QStringLiteral("locked.revo"));
    {
        const QString sample = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(sample));
        CRevoApp here;
        CRevoDoc* doc = here.OpenDocumentFile(sample);
        ASSERT_TRUE(doc);
        ASSERT_GE(doc->GetProject().GetModelProjectCount(), 2);
        ASSERT_GT(doc->GetProject().GetModelProject(0)->GetPanelProtection()->LockPanels(QStringLiteral("pw"), nullptr), 0);
        ASSERT_TRUE(doc->DoSave(document, true));
    }

    Client owner(QStringLiteral("locked-owner"));
    ASSERT_TRUE(owner.IsConnected());
    Server server;
    QString error;
    ASSERT_TRUE(server.Start(QStringLiteral(REVO_PROGRAM), owner, QString(), {}, &error)) << qPrintable(error);
    CDispatch app = owner.Object(server.Service(), QStringLiteral("/Application"));
    CDispParams open(1);
    open.SetString(0, document);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    CDispatch locked = LockedGet(doc, "ModelProject", {0});
    ASSERT_TRUE(LockedCall(doc, "Add1WInputPowerData", {QStringLiteral("LK"), QStringLiteral("Engine bay")}).GetIDispatch());

    // The owner makes every kind of object that carries the locked model's calculated data.
    struct Made {
        QString how;
        CDispatch object;
    };
    std::vector<Made> made;
    auto keepIfAny = [&](const QString& how, CDispatch object) {
        if (object.GetIDispatch())
            made.push_back({how, object});
        return object;
    };
    auto keep = [&](const QString& how, CDispatch object) {
        EXPECT_TRUE(object.GetIDispatch()) << qPrintable(how) << " gave nothing";
        return keepIfAny(how, object);
    };
    auto resultObjects = [&](const QString& of, CDispatch result) {
        keep(of + QStringLiteral(".InputPower"), LockedGet(result, "InputPower"));
        keep(of + QStringLiteral(".ModalEnergy"), LockedGet(result, "ModalEnergy"));
        keep(of + QStringLiteral(".CalcSPL"), LockedCall(result, "CalcSPL", {kLockedCabin}));
        keep(of + QStringLiteral(".CalcSPLsFromPlates"), LockedCall(result, "CalcSPLsFromPlates", {kLockedCabin}));
        keep(of + QStringLiteral(".CalcSPLsFromSources"), LockedCall(result, "CalcSPLsFromSources", {kLockedCabin}));
        keep(of + QStringLiteral(".CalcPowerContribution"), LockedCall(result, "CalcPowerContribution", {kLockedCabin}));
        keep(of + QStringLiteral(".CalcCavityPowerContribution"),
             LockedCall(result, "CalcCavityPowerContribution", {kLockedCabin}));
        keep(of + QStringLiteral(".CalcPowerContOneFreq"), LockedCall(result, "CalcPowerContOneFreq", {kLockedCabin, 3}));
        keep(of + QStringLiteral(".CalcInputContribution"), LockedCall(result, "CalcInputContribution", {kLockedCabin}));
        CDispatch output = keep(of + QStringLiteral(".ShowOutputContributionWindow"),
                                LockedCall(result, "ShowOutputContributionWindow", {kLockedCabin, short(0)}));
        keep(of + QStringLiteral(" output viewer .CurrentData"), LockedGet(output, "CurrentData"));
        keep(of + QStringLiteral(" output viewer .CurrentOAData"), LockedGet(output, "CurrentOAData"));
        keep(of + QStringLiteral(" output viewer .GetTransmissionPowerData"), LockedCall(output, "GetTransmissionPowerData"));
        keep(of + QStringLiteral(" output viewer .GetAbsorptionPowerData"), LockedCall(output, "GetAbsorptionPowerData"));
        // A result outside the tree has no trims to take the coefficients from.
        keepIfAny(of + QStringLiteral(" output viewer .GetAbsorptionCoefficientData"),
             LockedCall(output, "GetAbsorptionCoefficientData"));
        CDispatch input = keep(of + QStringLiteral(".ShowInputContributionWindow"),
                               LockedCall(result, "ShowInputContributionWindow", {kLockedCabin, short(0)}));
        keep(of + QStringLiteral(" input viewer .CurrentData"), LockedGet(input, "CurrentData"));
        keep(of + QStringLiteral(" input viewer .CurrentOAData"), LockedGet(input, "CurrentOAData"));
    };
    CDispatch oneWatt = keep(QStringLiteral("SolveBy1W"), LockedCall(locked, "SolveBy1W", {QStringLiteral("Engine bay"), short(1)}));
    resultObjects(QStringLiteral("SolveBy1W"), oneWatt);
    CDispatch solved = keep(QStringLiteral("Solve"), LockedCall(locked, "Solve", {QStringLiteral("LK"), 1}));
    resultObjects(QStringLiteral("Solve"), solved);
    keep(QStringLiteral("GetResultData"), LockedCall(locked, "GetResultData", {QStringLiteral("LK"), 1}));
    keep(QStringLiteral("ASEAData"), LockedGet(locked, "ASEAData"));
    keep(QStringLiteral("GetCavityACData"), LockedCall(locked, "GetCavityACData", {kLockedCabin, short(1)}));
    keep(QStringLiteral("GetCavityILData"), LockedCall(locked, "GetCavityILData", {kLockedCabin, short(1)}));
    keep(QStringLiteral("GetCavityTLData"), LockedCall(locked, "GetCavityTLData", {kLockedCabin, short(1), short(0)}));
    keep(QStringLiteral("GetPlateTLData"), LockedCall(locked, "GetPlateTLData", {kLockedPlate, kLockedCabin, short(0), short(0)}));
    keep(QStringLiteral("GetPlateACData"), LockedCall(locked, "GetPlateACData", {kLockedPlate, kLockedCabin, short(1)}));
    // The other model's one-watt solution re-solved on the locked model's data carries it too;
    // the other model's own result may not take it at all.
    CDispatch lockedData = LockedGet(locked, "ASEAData");
    CDispatch free = LockedGet(doc, "ModelProject", {1});
    CDispatch freeOneWatt = LockedCall(free, "SolveBy1W", {QStringLiteral("Engine bay"), short(1)});
    ASSERT_TRUE(freeOneWatt.GetIDispatch());
    CDispParams onLocked(1);
    onLocked.SetDispatch(0, lockedData);
    EXPECT_TRUE(freeOneWatt.CallBool(QStringLiteral("Update"), &onLocked));
    keep(QStringLiteral("the other model's SolveBy1W, updated on the locked data"), freeOneWatt);
    CDispatch freeSolved = LockedCall(free, "Solve", {QStringLiteral("LK"), 1});
    ASSERT_TRUE(freeSolved.GetIDispatch());
    QString updateText;
    EXPECT_EQ(RaisedCode([&] { freeSolved.CallBool(QStringLiteral("Update"), &onLocked); }, &updateText), 4);
    EXPECT_TRUE(updateText.contains(kLockedText)) << qPrintable(updateText);
    // Nor may a data set of the other model have its powers solved on the locked model's data.
    CDispatch freeSet = LockedCall(free, "AddUserDefinedCLFData", {QStringLiteral("U1")});
    ASSERT_TRUE(freeSet.GetIDispatch());
    CDispParams onLockedData(1);
    onLockedData.SetDispatch(0, lockedData);
    EXPECT_EQ(RaisedCode([&] { freeSet.CallBool(QStringLiteral("CalcInputPower"), &onLockedData); }, &updateText), 4);
    EXPECT_TRUE(updateText.contains(kLockedText)) << qPrintable(updateText);
    // Copies of all of them, and copies of copies.
    const size_t originals = made.size();
    for (size_t i = 0; i < originals; ++i) {
        CDispatch copy = LockedCall(made[i].object, "Duplicate");
        if (copy.GetIDispatch()) {
            made.push_back({made[i].how + QStringLiteral(", copied"), copy});
            CDispatch again = LockedCall(copy, "Duplicate");
            if (again.GetIDispatch())
                made.push_back({made[i].how + QStringLiteral(", copied twice"), again});
        }
    }
    ASSERT_FALSE(HasFailure());

    // The other client tries each into the second model project and into its analytical data.
    Client other(QStringLiteral("locked-other"));
    CDispatch otherDoc = other.Object(server.Service(), QStringLiteral("/Application")).GetDispatch(QStringLiteral("ProjectFile"));
    CDispatch target = LockedGet(otherDoc, "ModelProject", {1});
    CDispatch targetData = LockedGet(target, "ASEAData");
    ASSERT_TRUE(targetData.GetIDispatch());
    const long before = LockedCountElements(target);
    for (const Made& m : made) {
        SCOPED_TRACE(qPrintable(m.how));
        CDispatch theirs = other.Object(server.Service(), m.object.ObjectPath());
        for (CDispatch* into : {&target, &targetData}) {
            CDispParams add(1);
            add.SetDispatch(0, theirs);
            bool added = false;
            QString text;
            const int code = RaisedCode([&] { added = into->CallBool(QStringLiteral("Add"), &add); }, &text);
            EXPECT_FALSE(added);
            // A viewer is no element at all (5).
            EXPECT_TRUE(code == 0 || code == 5 || (code == 4 && text.contains(kLockedText))) << code << ": " << qPrintable(text);

            CDispParams duplicate(1);
            duplicate.SetDispatch(0, *into);
            CDispatch copy;
            const int copyCode = RaisedCode([&] { copy = theirs.CallDispatch(QStringLiteral("Duplicate"), &duplicate); }, &text);
            EXPECT_FALSE(copy.GetIDispatch());
            EXPECT_TRUE(copyCode == 0 || (copyCode == 4 && text.contains(kLockedText))) << copyCode << ": " << qPrintable(text);
        }
    }
    EXPECT_EQ(LockedCountElements(target), before);

    // What the one-watt solution would have taken along: a file of the other model project.
    const QString file = m_dir.filePath(QStringLiteral("leak.dat"));
    CDispParams exportData(3);
    exportData.SetString(0, file);
    exportData.SetString(1, oneWatt.GetString(QStringLiteral("Name")));
    exportData.SetBool(2, true);
    RaisedCode([&] { target.CallBool(QStringLiteral("ExportData"), &exportData); });
    EXPECT_FALSE(QFile::exists(file));

    made.clear();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    ASSERT_TRUE(server.Process().WaitForExit(120000));
    EXPECT_EQ(server.Process().ExitSignal(), 0);
    EXPECT_EQ(server.Process().ExitCode(), 0);
}

} // namespace
