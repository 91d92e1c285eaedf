#include "gfx/CGfxCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kNoData = CGfxCalc::kNoData;

TEST(AWeighting, MatchesTheStoredConstants)
{
    // The stored constants put 1 kHz slightly above zero.
    EXPECT_NEAR(GetAWeightingDecibel(1000.0, 0.0), 0.000165, 5e-7);
    EXPECT_NEAR(GetAWeightingDecibel(100.0, 0.0), -19.1426, 5e-5);
    EXPECT_EQ(std::round(GetAWeightingDecibel(1000.0, 0.0) * 1e4) / 1e4, 0.0002);
}

TEST(AWeighting, FollowsTheStandardCurve)
{
    // The sound level meter standard tabulates the weighting to 0.1 dB at the exact base-10
    // band centres 1 kHz x 10^(k/10).
    struct Case {
        int k;
        double dB;
    };
    const Case cases[] = {{-15, -39.4}, {-12, -26.2}, {-9, -16.1}, {-6, -8.6}, {-3, -3.2},
                          {3, 1.2},     {6, 1.0},     {9, -1.1},   {12, -6.6}};
    for (const Case& c : cases) {
        const double f = 1000.0 * std::pow(10.0, c.k / 10.0);
        EXPECT_NEAR(GetAWeightingDecibel(f, 0.0), c.dB, 0.051) << f;
    }
}

TEST(AWeighting, AddsToTheLevelAndKeepsNoData)
{
    for (double f : {50.0, 400.0, 6300.0})
        EXPECT_EQ(GetAWeightingDecibel(f, 73.5), 73.5 + GetAWeightingDecibel(f, 0.0)) << f;
    EXPECT_EQ(GetAWeightingResponse(0.0), 0.0);
    // No level stays no level, and a zero response never reaches log10.
    EXPECT_EQ(GetAWeightingDecibel(1000.0, kNoData), kNoData);
    EXPECT_EQ(GetAWeightingDecibel(0.0, 60.0), kNoData);
    EXPECT_EQ(GetAWeightingDecibel(std::nan(""), 60.0), kNoData);
    EXPECT_EQ(GetAWeightingDecibel(1000.0, std::nan("")), kNoData);
}

TEST(Decibels, ConversionsAndNoData)
{
    EXPECT_DOUBLE_EQ(CGfxCalc::GetEnergyDecibel(1e-12), 0.0);
    EXPECT_DOUBLE_EQ(CGfxCalc::GetEnergyDecibel(1.0), 120.0);
    EXPECT_DOUBLE_EQ(CGfxCalc::GetPowerDecibel(1e-3), 90.0);
    EXPECT_NEAR(CGfxCalc::GetSPLFromPressureSquared(1.0), 93.9794, 1e-4);
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_EQ(CGfxCalc::GetEnergyDecibel(bad), kNoData) << bad;
        EXPECT_EQ(CGfxCalc::GetSPLFromEnergy(bad, 2.0), kNoData) << bad;
        EXPECT_EQ(CGfxCalc::GetSPLFromEnergy(1.0, bad), kNoData) << bad;
        EXPECT_EQ(CGfxCalc::GetEnergyFromSPL(60.0, bad), 0.0) << bad;
    }
    EXPECT_EQ(CGfxCalc::ToDecibel(1.0, 0.0), kNoData);
    EXPECT_EQ(CGfxCalc::FromDecibel(kNoData, 1e-12), 0.0);
    EXPECT_EQ(CGfxCalc::GetEnergyFromSPL(kNoData, 2.0), 0.0);
    // A tiny but positive value is a level, never mistaken for no data.
    const double tiny = CGfxCalc::ToDecibel(1e-320, 1.0);
    EXPECT_NE(tiny, kNoData);
    EXPECT_LT(tiny, -300.0);
}

TEST(Decibels, CavityLevelFromEnergy)
{
    // An energy that makes the mean squared pressure 1 Pa^2: E = V / (rho c^2).
    const double volume = 3.2;
    const double energy = volume / (1.21 * 343.0 * 343.0);
    EXPECT_NEAR(CGfxCalc::GetSPLFromEnergy(energy, volume), 93.9794, 1e-4);
    EXPECT_NEAR(CGfxCalc::GetEnergyFromSPL(CGfxCalc::GetSPLFromEnergy(energy, volume), volume), energy,
                1e-12 * energy);
    // Level is 10 log10 of the energy: ten times the energy is ten decibels more.
    EXPECT_NEAR(CGfxCalc::GetSPLFromEnergy(10 * energy, volume) - CGfxCalc::GetSPLFromEnergy(energy, volume), 10.0,
                1e-12);
}

TEST(Decibels, EnergeticSum)
{
    struct Case {
        std::vector<double> levels;
        double sum;
    };
    const Case cases[] = {
        {{90.0, 90.0}, 93.0103},
        {{80.0, kNoData}, 80.0},
        {{kNoData, kNoData}, kNoData},
        {{}, kNoData},
        {{60.0, 70.0, 80.0}, 80.4532},
    };
    for (const Case& c : cases) {
        const double s = CGfxCalc::AddDecibels(c.levels);
        if (c.sum == kNoData)
            EXPECT_EQ(s, kNoData);
        else
            EXPECT_NEAR(s, c.sum, 1e-4);
    }
}

} // namespace
