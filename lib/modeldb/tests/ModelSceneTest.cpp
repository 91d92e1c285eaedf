// The 3D picture of the sample car, without a display: a surface for every face under the id the
// programs look it up by, panels that map back to their shells, cavities drawn from their faces,
// visibility and selection in the 3D document, a pick at a panel's projected centre, and the
// imported Nastran model kept with the model (IGES curves are not).
#include "TestSupport.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"

#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/CZo3DSurface.h"

#include "archive/CArchive.h"

#include "opvex/csContext.h"
#include "opvex/csShape.h"
#include "opvex/opVex.h"

#include "CadFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SampleScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_model.ReadModelInfo(SamplePath("ntf"))) << m_model.GetLastError().toStdString();
        ASSERT_TRUE(m_doc.LoadFromModel(&m_model));
        m_scene = m_doc.GetScene();
    }

    CModelData m_model;
    C3DModelDoc2 m_doc;
    C3DModelScene* m_scene = nullptr;
};

} // namespace

TEST_F(SampleScene, EveryFaceHasItsSurfaceAndEveryPanelItsShell)
{
    const auto faces = m_model.GetSubsystemSet()->GetFacesList();
    ASSERT_FALSE(faces.empty());
    for (const CModelFace* face : faces) {
        const DWORD id = ZoId::Make(DWORD(face->GetNumber()), ZoId::kSurface);
        const CZo3DSurface* const* surface = m_scene->GetSurfaceSet()->GetIdMap().Find(id);
        ASSERT_TRUE(surface && *surface) << face->GetNumber();
        if (face->IsOpening()) {
            EXPECT_FALSE((*surface)->IsVisible()) << "openings are drawn with their cavities";
            continue;
        }
        EXPECT_EQ(m_scene->SubsystemOf((*surface)->GetBody()), face->GetShell());
        // A quad's outline runs round its four corners.
        CZoArray loop;
        EXPECT_EQ((*surface)->GetFrameVertexList(loop), 4);
    }
    EXPECT_EQ(m_scene->GetShellNames().size(), m_model.GetSubsystemSet()->GetShellsList().GetSize());
    // The drawn panel has the panel's area (the generator gives each one its SEA area).
    const CModelShell* hood = m_model.GetShell(QStringLiteral("Hood"));
    const std::vector<csShape*> shapes = m_scene->ShapesOf(QStringLiteral("Hood"));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(static_cast<CZo3DSurfaceBody*>(shapes[0])->GetArea(), hood->GetArea(), 1e-4);
    EXPECT_TRUE(m_scene->SubsystemOf(m_scene).isEmpty());
}

TEST_F(SampleScene, CavitiesAreHiddenUntilShownAndVisibilityFollowsTheDocument)
{
    const QString cabin = QStringLiteral("Cabin front");
    ASSERT_TRUE(m_scene->IsCavity(cabin));
    EXPECT_FALSE(m_scene->IsSubsystemShown(cabin));
    EXPECT_TRUE(m_scene->IsSubsystemShown(QStringLiteral("Roof front")));
    // The cavity is drawn from the facets of all its faces, openings included.
    EXPECT_EQ(m_scene->ShapesOf(cabin).at(0)->getGeometryCount(), int(m_model.GetFacesOfCavity(cabin).size()));

    int told = 0;
    m_doc.AddListener([&](int change) { told |= change; });
    m_doc.ShowAllCavities(true);
    EXPECT_TRUE(m_scene->IsSubsystemShown(cabin));
    EXPECT_EQ(told, C3DModelDoc2::VisibilityChanged);
    m_doc.SetSelection({QStringLiteral("Roof front"), QStringLiteral("No such panel"), cabin});
    EXPECT_EQ(m_doc.GetSelection(), (QStringList{QStringLiteral("Roof front"), cabin}));
    m_doc.HideSelected();
    EXPECT_FALSE(m_scene->IsSubsystemShown(cabin));
    EXPECT_FALSE(m_scene->IsSubsystemShown(QStringLiteral("Roof front")));
    m_doc.ToggleShow();
    EXPECT_TRUE(m_scene->IsSubsystemShown(QStringLiteral("Roof front")));
    EXPECT_FALSE(m_scene->IsSubsystemShown(QStringLiteral("Hood")));
    m_doc.ShowAllShells(true);
    EXPECT_TRUE(m_scene->IsSubsystemShown(QStringLiteral("Hood")));
}

TEST_F(SampleScene, APickAtAPanelsProjectedCentreFindsThatPanel)
{
    csContext context;
    opVex engine(&context);
    engine.SetWindowSize(640, 480);
    engine.ReplaceScene(m_scene);
    // Seen from above, the roof lies in front of everything below it.
    struct Case {
        const char* panel;
        csVec3f direction;
    };
    for (const Case& c : {Case{"Roof front", {0, 0, 1}}, Case{"Hood", {-1, -0.5f, 1}}, Case{"Door front-L", {0, 1, 0.2f}}}) {
        engine.SetViewPoint(nullptr, c.direction, csVec3f(0, 0, 1));
        csVec3f centre;
        ASSERT_TRUE(m_scene->GetCenter(QString::fromLatin1(c.panel), centre));
        float x = 0, y = 0;
        ASSERT_TRUE(engine.ProjectToWindow(centre, x, y));
        csShape* picked = engine.Pick(int(x), int(y), nullptr);
        ASSERT_NE(picked, nullptr) << c.panel;
        EXPECT_EQ(m_scene->SubsystemOf(picked), QString::fromLatin1(c.panel));
    }
}

TEST_F(SampleScene, AnImportedNastranModelIsKeptWithTheModelWithItsGroupsState)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const std::string& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return f.fileName();
    };
    int told = 0;
    m_doc.AddListener([&](int change) { told |= change; });
    EXPECT_TRUE(m_model.GetCADRecord().isEmpty());

    // IGES curves show, but are not kept: the model does not change.
    ASSERT_TRUE(m_doc.ImportCAD(write("curves.igs", CadFixtures::MakeIges({{110, 0, "0.,0.,0.,1.,0.,0.;"}})),
                                CZo3DCAD::IGES, 2, 1.0f, false));
    EXPECT_EQ(told, C3DModelDoc2::CADChanged);
    EXPECT_TRUE(m_model.GetCADRecord().isEmpty());

    // A Nastran box grouped by property is kept; hiding one of its groups is kept too.
    told = 0;
    ASSERT_TRUE(m_doc.ImportCAD(write("box.bdf", CadFixtures::MakeBox()), CZo3DCAD::NASTRAN, 2, 0.01f, true));
    EXPECT_EQ(told, C3DModelDoc2::CADChanged | C3DModelDoc2::CADStored);
    const QByteArray imported = m_model.GetCADRecord();
    ASSERT_FALSE(imported.isEmpty());
    CZo3DCAD* cad = m_scene->GetCAD();
    ASSERT_EQ(cad->GetCADCount(), 2);
    auto* box = static_cast<CNastranRoot*>(cad->GetCAD(1));
    ASSERT_GE(box->GetGroupCount(), 2);
    {
        // Written before the box joined the scene, the record is the one of the scene after.
        QByteArray now;
        CArchive out(CArchive::store, &now);
        cad->Serialize2(out);
        EXPECT_TRUE(now == imported);
    }
    told = 0;
    m_doc.ShowCADGroup(1, 1, false);
    EXPECT_EQ(told, C3DModelDoc2::VisibilityChanged | C3DModelDoc2::CADStored);
    EXPECT_NE(m_model.GetCADRecord(), imported);
    told = 0;
    m_doc.ShowCADGroup(1, 1, false);
    m_doc.ShowCADGroup(1, 99, false);
    m_doc.ShowCADGroup(5, 0, false);
    EXPECT_EQ(told, 0) << "nothing changed, nothing told";

    // The model written and read again (as with the document) shows the box again in a new
    // window's document, with group 1 hidden, the same names and the same elements.
    CModelData again;
    again.CopyFrom(m_model);
    EXPECT_EQ(again.GetCADRecord(), m_model.GetCADRecord());
    C3DModelDoc2 reopened;
    ASSERT_TRUE(reopened.LoadFromModel(&again));
    EXPECT_TRUE(reopened.GetCADError().isEmpty());
    CZo3DCAD* back = reopened.GetScene()->GetCAD();
    ASSERT_EQ(back->GetCADCount(), 1);
    ASSERT_TRUE(back->GetCAD(0)->isOfType(CNastranRoot::getClassType()));
    auto* restored = static_cast<CNastranRoot*>(back->GetCAD(0));
    EXPECT_EQ(restored->GetName(), box->GetName());
    ASSERT_EQ(restored->GetGroupCount(), box->GetGroupCount());
    for (int g = 0; g < box->GetGroupCount(); ++g) {
        EXPECT_EQ(restored->GetGroup(g)->GetName(), box->GetGroup(g)->GetName());
        EXPECT_EQ(restored->GetGroup(g)->IsVisible(), g != 1) << g;
        EXPECT_EQ(static_cast<CNastranGroup*>(restored->GetGroup(g))->GetEntity()->GetElementCount(),
                  static_cast<CNastranGroup*>(box->GetGroup(g))->GetEntity()->GetElementCount());
    }

    // A damaged record: the window's document shows the model without CAD and says why.
    for (const QByteArray& damaged : {imported.left(imported.size() / 2), QByteArray("\x05", 1)}) {
        again.SetCADRecord(damaged);
        C3DModelDoc2 broken;
        ASSERT_TRUE(broken.LoadFromModel(&again));
        EXPECT_FALSE(broken.GetCADError().isEmpty());
        EXPECT_EQ(broken.GetScene()->GetCAD()->GetCADCount(), 0);
        EXPECT_EQ(again.GetCADRecord(), damaged) << "what the model keeps is not touched";
    }
}
