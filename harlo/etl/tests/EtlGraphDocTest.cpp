// What the ETL graph window shows and copies: curves over the project's bands (a model with
// fewer bands repeats its nearest band), the difference of exactly two curves, the copy text
// and the table texts.
#include "etl/CEtlGraphDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "element/CZoFunc.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Model 1 has the bands 31.5, 63 and 125 Hz, model 2 ("Narrow") just the last two. Band 0 of a
// Narrow curve therefore belongs to 63 Hz. The tests name the models by these numbers.
class EtlGraphDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project's bands are the default model's: 31.5 to 125 Hz in octaves.
        project.GetModel(1)->CreateOctaveManager(COctaveManager::kOctave, 31.5, 125.0);
        project.GetModel(1)->SetName(QStringLiteral("Base"));
        project.RefreshFreqBands();
        narrow = project.GetModel(project.AddModel(new CHarloModelData(QStringLiteral("Narrow"), nullptr, true)));
        narrow->CreateOctaveManager(COctaveManager::kOctave, 63.0, 125.0);
    }
    // The number of values is the number of bands, so it has to fit the model the curve is shown
    // for: three for model 1, two for Narrow. SetCurves gets raw pointers, so the caller keeps the
    // result alive.
    std::unique_ptr<CZoFunc> Func(const std::vector<double>& values, int type = 1)
    {
        auto f = std::make_unique<CZoFunc>(QStringLiteral("f"), int(values.size()), nullptr, type);
        for (size_t i = 0; i < values.size(); ++i)
            f->DataValue(int(i)) = values[i];
        return f;
    }
    CZoArray<int> Models(std::initializer_list<int> list)
    {
        CZoArray<int> out;
        for (int i : list)
            out.Add(i);
        return out;
    }

    CHarloProject project{true};
    CHarloModelData* narrow = nullptr;
};

} // namespace

TEST_F(EtlGraphDocTest, CopyTextForNoneOneTwoAndThreeCurves)
{
    const auto a = Func({10, 0, 30});
    const auto b = Func({12.5, 20});
    CEtlGraphDoc doc;
    doc.SetTitles(QStringLiteral("L0 Target SPL [dB]"), QStringLiteral("(with flanking)"));
    struct Case {
        const char* what;
        CZoArray<int> models;
        QList<const CZoFunc*> funcs;
        QStringList names;
        const char* text;
    };
    // The difference is the second curve minus the first, with a blank cell counting as 0: 12.5 -
    // 10 = 2.5, then 12.5 - 0 = 12.5, then 20 - 30 = -10. A missing or empty name falls back to
    // the model's name, while "Mod" replaces "Narrow".
    const Case cases[] = {
        {"no curve", Models({1, 2}), {nullptr, nullptr}, {}, "L0 Target SPL [dB]\n(with flanking)\nFreq.[Hz]\n31.5\n63\n125\n"},
        {"one curve, a zero is a lone tab", Models({1}), {a.get()}, {}, "L0 Target SPL [dB]\n(with flanking)\nFreq.[Hz]\tBase\n"
                                                                       "31.5\t10\n63\t\n125\t30\n"},
        // The narrow model has no 31.5 Hz band: it repeats its nearest (63 Hz). The difference
        // is written also when it is 0.
        {"two curves", Models({1, 2}), {a.get(), b.get()}, {QString(), QStringLiteral("Mod")},
         "L0 Target SPL [dB]\n(with flanking)\nFreq.[Hz]\tBase\tMod\tDiff.\n31.5\t10\t12.5\t2.5\n63\t\t12.5\t12.5\n125\t30\t20\t-10\n"},
        {"a null in the middle closes up; three curves have no difference", Models({1, 0, 2, 1}),
         {a.get(), nullptr, b.get(), a.get()}, {},
         "L0 Target SPL [dB]\n(with flanking)\nFreq.[Hz]\tBase\tNarrow\tBase\n31.5\t10\t12.5\t10\n63\t\t12.5\t\n125\t30\t20\t30\n"},
    };
    // One document serves all the cases, so a curve left over from the case before would show up
    // in the text.
    for (const Case& c : cases) {
        doc.SetCurves(project, c.models, c.funcs, c.names);
        EXPECT_EQ(doc.WriteTableText().toStdString(), std::string(c.text)) << c.what;
    }
    // Reused with fewer curves: only the new ones.
    doc.SetCurves(project, Models({2}), {b.get()}, {});
    EXPECT_EQ(doc.GetCurveCount(), 1);
    EXPECT_EQ(doc.GetCurveNames(), QStringList{QStringLiteral("Narrow")});
}

// Rows are bands; column 0 is the frequency and the difference comes after the curves. The table
// shows 31 for 31.5 Hz, where the copy text keeps 31.5.
TEST_F(EtlGraphDocTest, TableTextsAndTheCoherenceForm)
{
    const auto a = Func({10.04, 0, 30});
    const auto b = Func({10.04, 20, 25});
    CEtlGraphDoc doc;
    doc.SetCurves(project, Models({1, 1}), {a.get(), b.get()}, {});
    EXPECT_EQ(doc.GetTableHeader(), QStringList({"Freq.[Hz]", "Base", "Base", "Diff."}));
    EXPECT_EQ(doc.GetCellText(0, 0), QStringLiteral("31")) << "the table truncates the centre";
    EXPECT_EQ(doc.GetCellText(0, 1), QStringLiteral("10.0"));
    EXPECT_EQ(doc.GetCellText(1, 1), QString()) << "exactly 0 is an empty cell";
    EXPECT_EQ(doc.GetCellText(0, 3), QString()) << "no difference";
    EXPECT_EQ(doc.GetCellText(2, 3), QStringLiteral("-5.0"));
    // The whole decades around 31.5 and 125 Hz.
    EXPECT_EQ(doc.GetFreqRange(), std::make_pair(10.0, 1000.0));
    EXPECT_FALSE(doc.IsCoherence());

    // This curve type switches the cells from one decimal to two, so 0.514 reads 0.51. The
    // document had two curves before, so the old difference must go as well.
    const auto coherence = Func({0.514, 0.9, 1.0}, CEtlGraphDoc::kCoherenceType);
    doc.SetCurves(project, Models({1}), {coherence.get()}, {});
    EXPECT_TRUE(doc.IsCoherence());
    EXPECT_EQ(doc.GetCellText(0, 1), QStringLiteral("0.51"));
    EXPECT_FALSE(doc.HasDifference());
}
