// A client edits the sample car's analytical loss factors through a real model program on the
// session bus: reads match the same document read here, stores read back and move the total
// DLF the way the matrix keeps it, and bad subsystems and bands raise the member's error.
#include "RevoRaisedCall.h"
#include "RevoTestDocument.h"

#include "shell/CRevoApp.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "settings/CSettingsStore.h"

#include "SeaRevoServer.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace {

const QString kDataSetClass = QStringLiteral("Revo.Application");
constexpr int kBand = 1;

/// A coupled pair of the document's analytical data, read with the model library here.
struct Pair {
    QString source, receiver; // full names, with their wave marks
    QString plainSource;      // the source's name without its mark; completes to `source`
    int bands = 0;
    double clf = 0.0, idlf = 0.0, tdlf = 0.0; // at kBand
};

Pair CoupledPairHere(const QString& document)
{
    Pair pair;
    CRevoApp app;
    CRevoDoc* doc = app.OpenDocumentFile(document);
    CHSEAProject* base = doc ? doc->GetProject().GetModelProject(0) : nullptr;
    CASEAModelData* data = base ? base->GetASEAData(false) : nullptr;
    if (!data || !data->GetEtaMatrix() || !data->GetModalDensity())
        return pair;
    const CZoMatFunc* M = data->GetEtaMatrix();
    const CZoVecFunc* n = data->GetModalDensity();
    for (int s = 0; s < data->GetSubsystemCount(); ++s) {
        // A source whose plain name completes back to itself, so the server's completion shows.
        QString plain = data->GetSubsystem(s);
        CGfxUtil::RemoveWaveSign(plain);
        QString completed = plain;
        if (base->GetWaveType(completed, true) < 0 || completed != data->GetSubsystem(s))
            continue;
        for (int r = 0; r < data->GetSubsystemCount(); ++r)
            if (r != s && CZoData::GetClfValue(M, n, s, r, kBand) > 0.0) {
                pair.source = data->GetSubsystem(s);
                pair.receiver = data->GetSubsystem(r);
                pair.plainSource = plain;
                pair.bands = M->GetDataCount();
                pair.clf = CZoData::GetClfValue(M, n, s, r, kBand);
                pair.idlf = CZoData::GetIDlfValue(M, n, s, kBand);
                pair.tdlf = CZoData::GetTDlfValue(M, n, s, kBand);
                return pair;
            }
    }
    return pair;
}

using RevoDataSetServerTest = SeaRevoServer::Fixture;

TEST_F(RevoDataSetServerTest, LossFactorsReadStoreAndRaiseOverTheBus)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    const QString error = RevoTestDocument::Write(document);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    const Pair here = CoupledPairHere(document);
    ASSERT_FALSE(here.source.isEmpty()) << "no coupled pair in the sample car";
    ASSERT_GT(here.bands, kBand);

    CDispatch app;
    QString startError;
    ASSERT_TRUE(app.CreateDispatch(kDataSetClass, &startError)) << qPrintable(startError);
    CDispParams open(1);
    open.SetString(0, document);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    CDispParams first(1);
    first.SetLong(0, 0);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &first);
    ASSERT_TRUE(model.GetIDispatch());
    CDispatch data = model.GetDispatch(QStringLiteral("ASEAData"));
    ASSERT_TRUE(data.GetIDispatch());

    auto clf = [&](const QString& source, const QString& receiver, long band) {
        CDispParams p(3);
        p.SetString(0, source);
        p.SetString(1, receiver);
        p.SetLong(2, band);
        return data.CallDouble(QStringLiteral("GetClf"), &p);
    };
    auto dlf = [&](const char* member, long band) {
        CDispParams p(2);
        p.SetString(0, here.source);
        p.SetLong(1, band);
        return data.CallDouble(QString::fromLatin1(member), &p);
    };
    auto store = [&](const char* member, const QStringList& names, double value) {
        CDispParams p(int(names.size()) + 2);
        for (int i = 0; i < names.size(); ++i)
            p.SetString(i, names[i]);
        p.SetLong(int(names.size()), kBand);
        p.SetDouble(int(names.size()) + 1, value);
        data.InvokeMethodByName(QString::fromLatin1(member), &p);
    };

    // The server reads what the document holds; a plain name completes to the marked one.
    EXPECT_DOUBLE_EQ(clf(here.source, here.receiver, kBand), here.clf);
    EXPECT_DOUBLE_EQ(clf(here.plainSource, here.receiver, kBand), here.clf);
    EXPECT_DOUBLE_EQ(dlf("GetIDlf", kBand), here.idlf);
    EXPECT_DOUBLE_EQ(dlf("GetTDlf", kBand), here.tdlf);

    // A CLF store keeps the intrinsic DLF: the total moves by new - old.
    const double newClf = here.clf * 2.5;
    store("SetClf", {here.source, here.receiver}, newClf);
    EXPECT_NEAR(clf(here.source, here.receiver, kBand), newClf, 1e-12 * newClf);
    const double tdlf = here.tdlf + newClf - here.clf;
    EXPECT_NEAR(dlf("GetTDlf", kBand), tdlf, 1e-12 * tdlf);
    EXPECT_NEAR(dlf("GetIDlf", kBand), here.idlf, 1e-12 * tdlf);

    // An intrinsic DLF store leaves the CLFs: the total moves by the same step.
    const double newIDlf = here.idlf + 0.01;
    store("SetIDlf", {here.source}, newIDlf);
    EXPECT_NEAR(dlf("GetIDlf", kBand), newIDlf, 1e-12 * tdlf);
    EXPECT_NEAR(dlf("GetTDlf", kBand), tdlf + 0.01, 1e-12 * tdlf);
    EXPECT_NEAR(clf(here.source, here.receiver, kBand), newClf, 1e-12 * newClf);

    // A total DLF store sets the diagonal outright.
    const double newTDlf = (tdlf + 0.01) * 3.0;
    store("SetTDlf", {here.source}, newTDlf);
    EXPECT_NEAR(dlf("GetTDlf", kBand), newTDlf, 1e-12 * newTDlf);
    EXPECT_NEAR(clf(here.source, here.receiver, kBand), newClf, 1e-12 * newClf);

    // Unknown subsystems and bands out of range: code 3 with the argument's position.
    const auto outOfRange = [](const char* position) {
        return std::make_pair(3, CRevoAutoArgs::FormatText(RevoAutoStr::ArgOutOfRange, QString::fromLatin1(position)));
    };
    const struct {
        QString source, receiver;
        long band;
        const char* position;
    } cases[] = {
        {QStringLiteral("NoSuchPlate-F"), here.receiver, kBand, "1"},
        {here.source, QStringLiteral("nope"), kBand, "2"},
        {here.source, here.receiver, long(here.bands), "3"},
        {here.source, here.receiver, -1, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedByCall([&] { clf(c.source, c.receiver, c.band); }), outOfRange(c.position))
            << qPrintable(c.source) << " " << qPrintable(c.receiver) << " band " << c.band;
    EXPECT_EQ(RaisedByCall([&] { dlf("GetTDlf", long(here.bands)); }), outOfRange("3"));
    // A failed store changes nothing.
    EXPECT_EQ(RaisedByCall([&] { store("SetClf", {QStringLiteral("NoSuchPlate-F"), here.receiver}, 1.0); }),
              outOfRange("1"));
    EXPECT_NEAR(dlf("GetTDlf", kBand), newTDlf, 1e-12 * newTDlf);

    data.ReleaseDispatch();
    model.ReleaseDispatch();
    doc.ReleaseDispatch();
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
}

} // namespace
