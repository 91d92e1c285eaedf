// The update's index of what lies between two cavities gives, for every pair of the sample
// vehicle's cavities (either order, also a cavity with itself and a name that is no cavity),
// exactly the list the model's own search over all faces and junctions gives, with a
// user-defined junction added that holds two cavities twice. Its index of the user-defined
// junctions of each cavity gives the face tables of an update (one per cavity) exactly as the
// search over all junctions outside an update.
#include "AseaTestSupport.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelLookups.h"

#include "element/CZoSubsystemTable.h"

#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace asea_test;

namespace {

/// The sample vehicle imported from a copy of its files, with the names of its cavities.
class SeaModelLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(CopySampleCar(QDir(dir.path())));
        context.projects = {&project};
        data = project.ImportASEAData(dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(data, nullptr);
        model = data->GetModelData(true);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetSubsystemSet(), nullptr);
        for (CMElement* e : model->GetSubsystemSet()->GetSubsystemsList(ModelSubsystemKind::Cavity))
            cavities << e->GetName();
        ASSERT_GE(cavities.size(), 3);
    }

    QTemporaryDir dir;
    CHSEAProject project{QStringLiteral("Base Model")};
    TestContext context;
    CASEAModelData* data = nullptr;
    CModelData* model = nullptr;
    QStringList cavities;
};

} // namespace

TEST_F(SeaModelLookupsTest, PlatesBetweenCavitiesEqualTheModelsOwnSearch)
{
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

TEST_F(SeaModelLookupsTest, CavityFaceTablesInAnUpdateEqualTheSearchOverAllJunctions)
{
    CModelJunctionSet* junctions = model->GetJunctionSet(1);
    ASSERT_NE(junctions, nullptr);
    // A junction that names a cavity twice lists once; two junctions of one name both list.
    const struct {
        const char* name;
        std::vector<int> members;
    } added[] = {{"UD-twice", {0, 1, 0}}, {"UD-same", {2}}, {"UD-same", {2, 1}}};
    for (const auto& a : added) {
        auto* j = new CModelUserDefinedJunction(QString::fromLatin1(a.name), junctions);
        for (int m : a.members)
            j->GetSubsystemTable().Add(cavities[m]);
    }

    auto rows = [](const CZoSubsystemTable* table) {
        QStringList out;
        for (int i = 0; table && i < table->GetCount(); ++i)
            out << table->GetAt(i);
        return out;
    };
    std::vector<QStringList> outside;
    for (const QString& cavity : cavities)
        outside.push_back(rows(data->GetCavityFaceTable(model, cavity).get()));
    EXPECT_EQ(outside[0].count(QStringLiteral("UD-twice")), 1);
    EXPECT_EQ(outside[2].count(QStringLiteral("UD-same")), 2);
    EXPECT_EQ(outside[1].count(QStringLiteral("UD-same")), 1);

    CSEAModelLookupScope scope(*data);
    for (int c = 0; c < int(cavities.size()); ++c)
        EXPECT_EQ(rows(data->GetCavityFaceTable(model, cavities[c]).get()), outside[size_t(c)]) << qPrintable(cavities[c]);
    EXPECT_EQ(data->GetCavityFaceTable(model, QStringLiteral("no such cavity")), nullptr);
}
