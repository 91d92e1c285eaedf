// The document's automation members that import from a post-processor the client runs, on a real
// document against the program's scripted stand-in: ImportQuillFromIDispatch2 keeps to the faces
// of one cavity, ImportQuillFromIDispatch3 copies into the mirror subsystems only when asked. An
// import that fails raises the reason the program gives, naming the file and the cell.
#include "RevoDocTestSupport.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "exchange/CQuillOutputWorkbook.h"
#include "framework/CQuillWrapper.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "modeldb/CModelData.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"
#include "workbook/CWorkbook.h"

#include "FakeQuillScript.h"
#include "FakeSiblings.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace revo_doc_test;

namespace {

class QuillImportAutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSettingsStore(CQuillWrapper::kSettingsKey).WriteString(CQuillWrapper::kScanAccessCodeValue, QStringLiteral("20481024"));
        CHSEAProject* base =
            m_doc.GetProject().CreateBaseModelProject(SeaSourceDir() + QStringLiteral("/examples/sample-car.ntf"), 1, 0, 0);
        ASSERT_NE(base, nullptr);
        m_data = base->GetASEAData();
        ASSERT_NE(m_data, nullptr);
        // A shell between two cavities whose symmetric partner the post-processor does not name.
        const CZoTrimDatabase* db = m_data->GetTrimDatabase();
        for (int i = 0; i < db->GetTrimSetCount() && m_shell.isEmpty(); ++i) {
            const CZoTrimMapSet* set = db->GetTrimSet(i);
            QString partner = set->GetName();
            if (!set->GetCavity(0).isEmpty() && !set->GetCavity(1).isEmpty() && CGfxUtil::GetSymmetricSubsystem(partner)
                && partner != set->GetName() && db->GetTrimSet(partner)) {
                m_shell = set->GetName();
                m_partner = partner;
                m_cavity = set->GetCavity(0);
            }
        }
        ASSERT_FALSE(m_shell.isEmpty());
    }

    /// Runs `import` on the application object of a post-processor started for it, as a client
    /// does, and ends that post-processor afterwards.
    bool WithQuill(const std::function<bool(const QVariant& app)>& import)
    {
        m_fakes.Script(CQuillWrapper::kClassName,
                       FakeQuillScript(m_shell, m_cavity, m_data->GetModelData()->GetFreq(3)));
        CQuillWrapper quill;
        if (!quill.Connect() || !quill.OpenProjectFile(QStringLiteral("/data/car.qpj")))
            return false;
        bool result = false;
        try {
            result = import(QVariant::fromValue(quill.GetAppDispatch()));
        } catch (...) {
            quill.Quit();
            throw;
        }
        quill.Quit();
        return result;
    }

    bool HasLeak(const QString& shell) const
    {
        return m_data->GetTrimDatabase()->GetTrimSet(shell)->GetLeak(QStringLiteral("L1")) != nullptr;
    }

    DocTestEnvironment m_env;
    CFakeSiblings m_fakes; // after the environment: its settings name the stand-ins
    TestHost m_host;
    CRevoDoc m_doc{&m_host};
    CRevoDocAuto m_auto{&m_doc};
    CASEAModelData* m_data = nullptr;
    QString m_shell;
    QString m_partner;
    QString m_cavity;
};

} // namespace

TEST_F(QuillImportAutomationTest, CavityImportKeepsToThatCavitysFaces)
{
    // A cavity the model does not have is refused before anything is read.
    try {
        WithQuill([&](const QVariant& app) { return m_auto.ImportQuillFromIDispatch2(app, 0, QStringLiteral("No such cavity")); });
        ADD_FAILURE() << "an unknown cavity was accepted";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 2);
        EXPECT_EQ(e.m_strDescription, CRevoAutoArgs::FormatText(RevoAutoStr::ArgNotFound, QStringLiteral("3")));
    }
    EXPECT_FALSE(HasLeak(m_shell));

    // The shell faces the cavity and is imported; its partner faces the mirror cavity and is not.
    ASSERT_TRUE(WithQuill([&](const QVariant& app) { return m_auto.ImportQuillFromIDispatch2(app, 0, m_cavity); }))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(HasLeak(m_shell));
    EXPECT_FALSE(HasLeak(m_partner));
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(QuillImportAutomationTest, MirrorImportCopiesIntoTheMirrorSubsystemsOnlyWhenAsked)
{
    ASSERT_TRUE(WithQuill([&](const QVariant& app) { return m_auto.ImportQuillFromIDispatch3(app, 0, QVariant(), QVariant()); }))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(HasLeak(m_shell));
    EXPECT_FALSE(HasLeak(m_partner));

    ASSERT_TRUE(WithQuill([&](const QVariant& app) {
        return m_auto.ImportQuillFromIDispatch3(app, 0, QVariant(true), QVariant::fromValue(QList<int>{0}));
    })) << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(HasLeak(m_partner));
}

TEST_F(QuillImportAutomationTest, AnOutputWorkbookThatIsRefusedSaysWhyNamingTheFileAndCell)
{
    // An output workbook: the shell with one foam trim of 40 percent whose density is `density`.
    const auto write = [&](const QString& name, const QString& density) {
        auto book = CWorkbook::CreateNew();
        book->RenameSheet(1, CQuillOutputWorkbook::kConfigSheet);
        book->GetSheet(1)->SetText(1, 1, QStringLiteral("SCAN_GRID_SIZE"));
        book->GetSheet(1)->SetText(1, 2, QStringLiteral("20"));
        book->GetSheet(1)->SetText(2, 1, QStringLiteral("LDB_DEFAULT_FOAM"));
        book->GetSheet(1)->SetText(2, 2, QStringLiteral("FoamDB"));
        book->InsertSheet(QStringLiteral("Output"), 1);
        const std::vector<QStringList> rows = {
            {"#@Car"}, {"SHELL", m_shell, "1", "2", "100, 2"}, {"", m_cavity}, {"", "1"}, {"AREA#", "1"}, {"", "40"},
            {"", "0"}, {"", "1"}, {"head"},
            {"", "FoamDB", "25", density, "2e5", "1e5", "20000", "0.95", "1.2", "0.1", "", "1", "", "601"},
            {"", "0"}, {"", "-1"}, {"head"}, {"", "2.5"}, {"", QString::number(m_data->GetModelData()->GetFreq(3))},
            {"ABSORPTION", "0.5"}, {"INSERTION LOSS", "3"}, {"#END"}};
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    book->GetSheet(2)->SetText(int(r) + 1, c + 1, rows[r][c]);
        const QString path = m_env.Path(name);
        book->Save(path);
        return path;
    };

    const QString refused = write(QStringLiteral("refused.xlsx"), QStringLiteral("0"));
    try {
        m_auto.ImportQuillOutputExcelFile(refused, 0);
        ADD_FAILURE() << "a layer without density was imported";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 4);
        const QString text = e.m_strDescription;
        EXPECT_TRUE(text.startsWith(QStringLiteral("_ImportQuillOutputExcelFile: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(refused)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("row 10, column 4 (D10)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("density"))) << text.toStdString();
    }
    EXPECT_FALSE(m_doc.IsModified());

    // The same workbook with a density is taken.
    EXPECT_TRUE(m_auto.ImportQuillOutputExcelFile(write(QStringLiteral("taken.xlsx"), QStringLiteral("30")), 0))
        << qPrintable(m_host.ui.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(QuillImportAutomationTest, AProjectThePostProcessorCannotOpenIsNamedInTheError)
{
    m_fakes.Script(CQuillWrapper::kClassName, R"js({"objects": {
        "app": {"ProjectFile": null, "SetVisible": null, "CloseWindows": {"quit": true}, "Quit": {"quit": true},
                "OpenProjectFile": false}}})js");
    const QString project = QStringLiteral("/data/broken.qpj");
    try {
        m_auto.ImportQuillFromFile(project, 0, QVariant());
        ADD_FAILURE() << "a project that could not be opened was imported";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 4);
        EXPECT_TRUE(e.m_strDescription.startsWith(QStringLiteral("_ImportQuillFromFile: "))) << e.m_strDescription.toStdString();
        EXPECT_TRUE(e.m_strDescription.contains(project)) << e.m_strDescription.toStdString();
    }
    EXPECT_FALSE(m_doc.IsModified());
}
