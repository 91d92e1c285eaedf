// The 3D picture of the sample car, without a display: a surface for every face under the id the
// programs look it up by, panels that map back to their shells, cavities drawn from their faces,
// visibility and selection in the 3D document, and a pick at a panel's projected centre.
#include "TestSupport.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"

#include "zo3dgl/CZo3DSurface.h"

#include "opvex/csContext.h"
#include "opvex/csShape.h"
#include "opvex/opVex.h"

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
