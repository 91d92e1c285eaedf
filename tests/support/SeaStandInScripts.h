// Scripts of the siblings' scripted stand-in (tests/fakes) that more than one test program and
// the window campaign give it.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace SeaStandInScripts {

/// The post-processor with the project of "Felt": one worksheet whose two layers are part 12's
/// materials M1 (2 mm, front) and M2 (10 mm, back), the fibre database the default.
inline constexpr const char* kFeltQuill = R"({"objects": {
  "app": {"ProjectFile": null, "SetVisible": null, "CloseWindows": {"quit": true}, "CloseProjectFile": null,
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "felt.quill", "WorksheetCount": 1, "WorksheetPartNo": "FELT-WS",
              "WorksheetPartName": "Felt sheet", "GetWorksheet": "@sheet", "ConfigCount": 1, "GetConfig": "@c0",
              "GetLayerDatabase": "@ldb"},
  "c0": {"Keyword": "LDB_DEFAULT_FIBER", "Value": "Fiber"},
  "ldb": {"PartName": "Felt", "LockNo": 3, "GetMaterial": {"byArgs": {"M1": "@m1", "M2": "@m2"}}},
  "m1": {"DBLayerMaterialItem": {"result": "", "byArgs": {"0": "M1", "1": "Felt M1", "2": "grey", "3": "Fiber", "4": "60",
                                                          "5": "0.98", "15": "1.5"}},
         "DBLayerMaterialItemEq": "", "IsYoungsFreq": false, "YoungsFreqCount": 0, "IsLossFreq": false, "LossFreqCount": 0},
  "m2": {"DBLayerMaterialItem": {"result": "", "byArgs": {"0": "M2", "1": "Felt M2", "2": "black", "3": "Fiber", "4": "80",
                                                          "5": "0.95", "15": "2.5"}},
         "DBLayerMaterialItemEq": "", "IsYoungsFreq": false, "YoungsFreqCount": 0, "IsLossFreq": false, "LossFreqCount": 0},
  "sheet": {"LayerCount": 2, "LayerPartNo": "12", "LayerMaterialNo": {"result": "M1", "byArgs": {"1": "M2"}},
            "LayerEditSide": {"result": "FRONT", "byArgs": {"1": "BACK"}},
            "LayerThickness": {"result": "2.0", "byArgs": {"1": "10.0"}},
            "LayerArea": {"result": 0.5, "byArgs": {"1": 0.25}}}}})";

/// The model program as a flat-sample case finds it: the rig's base document open, the case
/// imported, and IL and absorption of "Cav Upr" in the plate's column, three bands.
inline constexpr const char* kFlatSampleRevo = R"({"objects": {
  "app": {"ProjectFile": null, "GetProcessID": "$pid", "SetVisible": null, "CloseProjectFile": null,
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@doc"}}, "CloseWindows": {"quit": true}},
  "doc": {"FilePathName": "Jolt_BASE.revo", "ModelProjectCount": 1, "ModelProject": "@mp", "ImportQuillFromFile": true},
  "mp": {"UpdateASEAData": null, "GetCavityILData": "@il", "GetCavityACData": "@ac"},
  "il": {"GetDataCount": 3, "GetValuesPerPoint": 2, "GetDataIndexArray": {"R8": [250.0, 500.0, 1000.0]},
         "GetSubsystemArray": ["Cav Upr-", "Plate-F"], "GetValueArray": {"R8": [1.0, 12.5, 2.0, 18.25, 3.0, 24.75]}},
  "ac": {"GetDataCount": 3, "GetValuesPerPoint": 1, "GetDataIndexArray": {"R8": [250.0, 500.0, 1000.0]},
         "GetSubsystemArray": ["Plate-F"], "GetValueArray": {"R8": [0.25, 0.5, 0.75]}}}})";

/// The flat-sample rig whose program sits in `folder` (where its base files Jolt_BASE.revo and
/// Jolt_BASE.quill are).
inline QByteArray JoltRig(const QString& folder)
{
    return QStringLiteral(R"({"objects": {"app": {"ModuleFileName": "%1/Jolt.exe", "Quit": {"quit": true}}}})")
        .arg(folder)
        .toUtf8();
}

/// The SEA modeller (`version`) with a project of two local points whose experimental energy
/// ratios are 1 in each of `bands` bands, and 2 once it recalculated them.
inline QByteArray CavityExperimentalModeller(int bands, const QString& version)
{
    auto ratios = [bands](double value) {
        QJsonArray a;
        for (int b = 0; b < bands; ++b)
            a.append(value);
        return QJsonObject{{QStringLiteral("R8"), a}};
    };
    const QJsonObject objects{
        {QStringLiteral("app"), QJsonObject{{QStringLiteral("OpenProjectFile"), QStringLiteral("@file")},
                                            {QStringLiteral("ProjectFile"), QStringLiteral("@file")},
                                            {QStringLiteral("Version"), version}}},
        {QStringLiteral("file"), QJsonObject{{QStringLiteral("Project"), QStringLiteral("@project")}, {QStringLiteral("Close"), QJsonValue()}}},
        {QStringLiteral("project"),
         QJsonObject{{QStringLiteral("GetLocalPointCount"), 2},
                     {QStringLiteral("ExpSEAData"), QStringLiteral("@exp")},
                     {QStringLiteral("RecalcDaqData"),
                      QJsonObject{{QStringLiteral("result"), true},
                                  {QStringLiteral("set"), QJsonObject{{QStringLiteral("exp.Item"), QStringLiteral("@after")}}}}}}},
        {QStringLiteral("exp"), QJsonObject{{QStringLiteral("Count"), 1}, {QStringLiteral("Item"), QStringLiteral("@before")}}},
        {QStringLiteral("before"), QJsonObject{{QStringLiteral("GetEnergyRatio"), ratios(1.0)}}},
        {QStringLiteral("after"), QJsonObject{{QStringLiteral("GetEnergyRatio"), ratios(2.0)}}},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson();
}

} // namespace SeaStandInScripts
