// A client drives a real model program over the session bus: it solves the sample model for an
// input power and reads the cabin's levels, which must be those of the same solve done here.
#include "RevoTestDocument.h"

#include "shell/CRevoApp.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/AppProxy.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoServer.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Class name the client asks CreateDispatch for; the server built from it is the one the whole
// test talks to.
const QString kSolveClass = QStringLiteral("Revo.Application");

/// The cabin's SPL per band of the same model and input, solved with the model library here.
std::vector<double> SolvedHere(const QString& document)
{
    // This application is a local object, so the document and the models read below last until the
    // function returns; the levels are copied out as plain numbers for that reason.
    CRevoApp app;
    CRevoDoc* doc = app.OpenDocumentFile(document);
    if (!doc)
        return {};
    // The input set is made the way the server makes it, by the document's member.
    CAutoServer server;
    // Invoke addresses an object by its path, so the document's automation object has to be
    // exported before its member can be called.
    const QString docPath = server.Export(GetDocumentAuto(app), QStringLiteral("here"));
    // P1 and Engine bay are the same two arguments the client sends further down. If the two
    // places differ, the two solves no longer have the same input.
    server.Invoke(docPath, QStringLiteral("here"), QStringLiteral("Add1WInputPowerData"), 1,
                  {QStringLiteral("P1"), QStringLiteral("Engine bay")});
    // Project 0 is the base model that RevoTestDocument::Write imported.
    CHSEAProject* base = doc->GetProject().GetModelProject(0);
    CASEAModelData* model = base ? base->GetASEAData(false) : nullptr;
    CZoData* input = base ? base->FindGeneralData(QStringLiteral("P1")) : nullptr;
    if (!model || !input)
        return {};
    // The result is made with the base project as its parent and is freed through that project's
    // DeleteChild, not by a delete here. That happens after the levels are copied, on success and
    // on failure alike.
    auto* result = new CHSEAResultData(model, QStringLiteral("here"), base, nullptr);
    std::vector<double> levels;
    // A failed input power or update leaves the list empty, which the caller's assertion reports.
    // The library is asked for "Cabin front-", while the client below names the same cabin "Cabin
    // front".
    if (result->SetInputPower(input, 0) && result->Update(model, 0, 0, 0))
        for (int b = 0; b < result->GetFreqCount(); ++b)
            levels.push_back(result->GetSPLValue(QStringLiteral("Cabin front-"), b));
    base->DeleteChild(result, true);
    return levels;
}

using RevoSolveServerTest = SeaRevoServer::Fixture;

// The expected levels are solved first, in this process. Then a client starts the server, opens
// the same file, adds the same input, solves and compares band by band, and finally calls members
// with bad arguments.
TEST_F(RevoSolveServerTest, SolvedCabinLevelsMatchTheModelAndBadNamesRaise)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    const QString error = RevoTestDocument::Write(document);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // An empty list must stop the test here: the comparison loop runs over its size and would pass
    // without comparing a single band.
    const std::vector<double> expected = SolvedHere(document);
    ASSERT_FALSE(expected.empty());

    CDispatch app;
    QString startError;
    ASSERT_TRUE(app.CreateDispatch(kSolveClass, &startError)) << qPrintable(startError);
    CDispParams open(1);
    open.SetString(0, document);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    // Parameters are filled in the order of the member's arguments, so index 0 is the first one,
    // the input's name.
    CDispParams oneWatt(2);
    oneWatt.SetString(0, QStringLiteral("P1"));
    oneWatt.SetString(1, QStringLiteral("Engine bay"));
    ASSERT_TRUE(doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt).GetIDispatch());
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
    ASSERT_TRUE(model.GetIDispatch());

    CDispParams solve(2);
    solve.SetString(0, QStringLiteral("P1"));
    solve.SetShort(1, 1);
    CDispatch result = model.CallDispatch(QStringLiteral("Solve"), &solve);
    ASSERT_TRUE(result.GetIDispatch());
    EXPECT_EQ(result.GetString(QStringLiteral("Name")), QStringLiteral("ASEA Result [P1]"));
    for (size_t b = 0; b < expected.size(); ++b) {
        CDispParams at(2);
        at.SetString(0, QStringLiteral("Cabin front"));
        at.SetLong(1, long(b));
        const double level = result.CallDouble(QStringLiteral("CalcSPLAt"), &at);
        // The tolerance is relative above a magnitude of 1 and absolute below it: a level of 80
        // may differ by 8e-8, a level of 0.2 by 1e-9.
        EXPECT_NEAR(level, expected[b], 1e-9 * std::max(1.0, std::fabs(expected[b]))) << "band " << b;
    }

    // Bad names and indices: the member's code and text.
    auto raised = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const COleDispatchException& e) {
            return std::make_pair(int(e.m_wCode), e.m_strDescription);
        }
        // Code 0 with an empty text stands for no exception, so a call that wrongly succeeds fails
        // the comparison with its expected code.
        return std::make_pair(0, QString());
    };
    CDispParams band(2);
    band.SetString(0, QStringLiteral("Cabin front"));
    // Bands run from 0 to size - 1, so the size itself is the first index outside. It is the
    // second argument, hence the "2" in the expected text.
    band.SetLong(1, long(expected.size()));
    EXPECT_EQ(raised([&] { result.CallDouble(QStringLiteral("CalcEnergy"), &band); }),
              std::make_pair(3, CRevoAutoArgs::FormatText(11902, QStringLiteral("2"))));
    // A mistyped subsystem raises with the name as given, rather than answering an empty object.
    for (const QString& member : {QStringLiteral("CalcSPL"), QStringLiteral("CalcSPLsFromPlates")}) {
        CDispParams cabin(1);
        // "Cabin" is the beginning of the valid name "Cabin front", so a match on part of a name
        // would show up here.
        cabin.SetString(0, QStringLiteral("Cabin"));
        const auto [code, text] = raised([&] { result.CallDispatch(member, &cabin); });
        EXPECT_EQ(code, 10) << qPrintable(member);
        EXPECT_TRUE(text.contains(QStringLiteral("Cabin"))) << qPrintable(text);
    }
    CDispParams unknown(2);
    unknown.SetString(0, QStringLiteral("nope"));
    unknown.SetShort(1, 1);
    EXPECT_EQ(raised([&] { model.CallDispatch(QStringLiteral("Solve"), &unknown); }),
              std::make_pair(4, QStringLiteral("No data set matches [nope].")));
    CDispParams empty(1);
    empty.SetString(0, QString());
    EXPECT_EQ(raised([&] { model.CallDispatch(QStringLiteral("SolveBy1W"), &empty); }).first, 10);
    CDispParams missing(1);
    // The document was written with the base model as its one project, so index 7 is past the end.
    missing.SetLong(0, 7);
    EXPECT_EQ(raised([&] { doc.GetDispatch(QStringLiteral("ModelProject"), &missing); }).first, 3);

    // The objects are released from the innermost outwards while the server still runs; the
    // application object goes last because it still has to take the closing call.
    result.ReleaseDispatch();
    model.ReleaseDispatch();
    doc.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
}

} // namespace
