// A script reads a result's levels while the user has a dialog open (Help > About): the level
// members only read, so they answer there, with what they answer when nothing is open, and the
// result keeps nothing they computed. The two reads that make what they answer when it is missing
// (the document's initial cavity IDLF function, a result's net-power matrix) are refused under
// the dialog with words for it and make nothing; once it is closed they make it, and from then on
// they answer under a dialog too.
#include "RevoScriptCalls.h"

#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include "element/CZoUnfixVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CGcNetPowerData.h"

#include <QAction>
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

using namespace revo_win_test;

namespace {

const QString kCabin = QStringLiteral("Cabin front");
const QString kHood = QStringLiteral("Hood-F");
const QString kWaiting = QStringLiteral("1 The model program is waiting for a dialog to close.");

class ScriptReadsUnderADialogTest : public ScriptedResultFixture {
public: // the cases call these
    QString ResultPath()
    {
        const QString model = m_script->ModelPath(0);
        return Call(model, "Child", DISPATCH_PROPERTYGET, {m_base->IndexOfChild(m_result)}).value<CAutoObjectRef>().path;
    }

    /// Runs `calls` while Help > About waits for the user, then closes the box as the user does.
    void UnderAbout(const std::function<void()>& calls)
    {
        m_frame->UpdateCommandUi();
        QAction* about = m_frame->FindAction(RevoCmd::AppAbout);
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(about->isEnabled());
        ModalAnswers answers([&](QDialog* dialog) {
            calls();
            dialog->reject();
        });
        about->trigger();
        EXPECT_EQ(answers.seen.size(), 1) << answers.seen.join(QLatin1Char(' ')).toStdString();
    }

    /// What a client reads of a call: a number, or the values of the object it hands out (a
    /// band function's GetValueArray, a contribution table's rows at band 2); or the error.
    QString Read(const QString& path, const char* member, const QVariantList& args)
    {
        const bool table = QLatin1String(member) == QLatin1String("CalcPowerContribution");
        QString read;
        const QString outcome = Outcome([&] {
            const QVariant answer = Call(path, member, DISPATCH_METHOD, args);
            if (answer.canConvert<CAutoObjectRef>() && !answer.value<CAutoObjectRef>().path.isEmpty()) {
                const QString object = answer.value<CAutoObjectRef>().path;
                const QVariant values = table ? Call(object, "GetValuesArray", DISPATCH_METHOD, {2, short(0)})
                                              : Call(object, "GetValueArray", DISPATCH_METHOD);
                for (const QVariant& v : values.toList())
                    read += QString::number(v.toDouble(), 'g', 17) + QLatin1Char(' ');
            } else {
                read = QString::number(answer.toDouble(), 'g', 17);
            }
        });
        return outcome == QLatin1String("answered") ? read : outcome;
    }
};

TEST_F(ScriptReadsUnderADialogTest, TheResultsLevelsAnswerUnderADialogAsWhenNothingIsOpen)
{
    const QString result = ResultPath();
    ASSERT_FALSE(result.isEmpty());
    const struct {
        const char* member;
        QVariantList args;
    } reads[] = {
        {"CalcEnergy", {kCabin, 2}},
        {"CalcEnergyDB", {kCabin, 2}},
        {"CalcEnergyRatio", {kHood, kCabin, 2}},
        {"CalcSPLAt", {kCabin, 2}},
        {"CalcSPL", {kCabin}},
        {"CalcPowerContribution", {kCabin}},
    };
    QStringList idle;
    for (const auto& r : reads)
        idle << Read(result, r.member, r.args);
    for (qsizetype i = 0; i < idle.size(); ++i)
        ASSERT_FALSE(idle[i].isEmpty() || idle[i].startsWith(QLatin1String("1 "))) << reads[i].member;
    const int children = m_result->GetChildCount();

    QStringList during;
    QString write;
    UnderAbout([&] {
        for (const auto& r : reads)
            during << Read(result, r.member, r.args);
        // The gate is closed to what changes the result.
        write = Outcome([&] { Call(result, "Update", DISPATCH_METHOD, {QVariant()}); });
    });
    EXPECT_EQ(during.join(QLatin1Char('\n')).toStdString(), idle.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(write.toStdString(), kWaiting.toStdString());
    EXPECT_EQ(m_result->GetChildCount(), children) << "a read left something in the result";
}

TEST_F(ScriptReadsUnderADialogTest, AReadThatMustMakeWhatIsMissingWaitsForTheDialogToClose)
{
    CRevoDoc* doc = m_app.GetDocument();
    CASEAModelData* data = m_base->GetASEAData();
    ASSERT_NE(data, nullptr);
    const QString result = ResultPath();
    const QString cabinPower = Read(result, "CalcPowerContribution", {kCabin});
    ASSERT_FALSE(cabinPower.isEmpty() || cabinPower.startsWith(QLatin1String("1 "))) << cabinPower.toStdString();

    // A document whose base model has no initial cavity IDLF function (an older file), and a
    // result solved without its net-power matrix.
    CMElement* initial = data->FindInitialCavityIDlfData();
    ASSERT_NE(initial, nullptr);
    doc->NotifyElementRemoving(0, initial);
    initial->GetParent()->DeleteChild(initial, true);
    CGcNetPowerData* net = m_result->FindNetPowerData();
    ASSERT_NE(net, nullptr);
    doc->NotifyElementRemoving(0, net);
    m_result->DeleteChild(net, true);
    ASSERT_EQ(data->FindInitialCavityIDlfData(), nullptr);
    ASSERT_EQ(m_result->FindNetPowerData(), nullptr);

    const QString docPath = DocPath();
    const auto getInitial = [&] {
        return Outcome([&] {
            if (Call(docPath, "InitialCavityIDlfData", DISPATCH_PROPERTYGET).value<CAutoObjectRef>().path.isEmpty())
                throw COleDispatchException(0, QStringLiteral("no object"));
        });
    };
    QStringList during;
    UnderAbout([&] { during << getInitial() << Read(result, "CalcPowerContribution", {kCabin}); });
    EXPECT_EQ(during.join(QLatin1Char('\n')).toStdString(), (kWaiting + QLatin1Char('\n') + kWaiting).toStdString());
    EXPECT_EQ(data->FindInitialCavityIDlfData(), nullptr) << "made under the dialog";
    EXPECT_EQ(m_result->FindNetPowerData(), nullptr) << "built under the dialog";

    // Nothing open: they make what was missing, and the table is the one the matrix gave before.
    EXPECT_EQ(getInitial().toStdString(), "answered");
    EXPECT_EQ(Read(result, "CalcPowerContribution", {kCabin}).toStdString(), cabinPower.toStdString());
    EXPECT_NE(data->FindInitialCavityIDlfData(), nullptr);
    EXPECT_NE(m_result->FindNetPowerData(), nullptr);

    // Present, they only read: answered under the dialog.
    during.clear();
    UnderAbout([&] { during << getInitial() << Read(result, "CalcPowerContribution", {kCabin}); });
    EXPECT_EQ(during.join(QLatin1Char('\n')).toStdString(), "answered\n" + cabinPower.toStdString());
}

} // namespace
