// The update's index of what lies between two cavities gives, for every pair of the sample
// vehicle's cavities (either order, also a cavity with itself and a name that is no cavity),
// exactly the list the model's own search over all faces and junctions gives, with a
// user-defined junction added that holds two cavities twice.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelLookups.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace asea_test;

TEST(SeaModelLookupsTest, PlatesBetweenCavitiesEqualTheModelsOwnSearch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* ext : {"ntf", "dat"})
        ASSERT_TRUE(QFile::copy(SourceDir() + "/examples/sample-car." + ext, dir.filePath(QStringLiteral("car.") + ext)));
    CHSEAProject project(QStringLiteral("Base Model"));
    TestContext context;
    context.projects = {&project};
    CASEAModelData* data = project.ImportASEAData(dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
    ASSERT_NE(data, nullptr);
    CModelData* model = data->GetModelData(true);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetSubsystemSet(), nullptr);

    QStringList cavities;
    for (CMElement* e : model->GetSubsystemSet()->GetSubsystemsList(ModelSubsystemKind::Cavity))
        cavities << e->GetName();
    ASSERT_GE(cavities.size(), 3);
    if (CModelJunctionSet* junctions = model->GetJunctionSet()) {
        auto* extra = new CModelUserDefinedJunction(QStringLiteral("UD-test"), junctions);
        for (const QString& name : {cavities[0], cavities[1], cavities[0], cavities[2]})
            extra->GetSubsystemTable().Add(name);
    }

    CSEAModelLookups lookups;
    int nonEmpty = 0;
    QStringList names = cavities;
    names << QStringLiteral("no such cavity");
    for (const QString& a : names) {
        for (const QString& b : names) {
            const QStringList expected = model->GetPlatesBetweenCavities(a, b);
            EXPECT_EQ(lookups.PlatesBetween(*model, a, b), expected) << qPrintable(a) << " / " << qPrintable(b);
            nonEmpty += expected.isEmpty() ? 0 : 1;
        }
    }
    EXPECT_GT(nonEmpty, 2);
}
