// The post-processor stand-in's script for the live trim imports: one worksheet (part 101) that
// scans one shell with one foam trim of 60 percent, a three-point grid and a slit leak, and gives
// the shell a plate of its own material (layer database "PDB", material "M7", 1.5 mm). Its scan
// takes the access code 20481024, which the test puts in the setting.
#pragma once

#include <QByteArray>
#include <QString>

/// The plate material the stand-in serves.
struct FakeQuillPlate {
    QString youngs = QStringLiteral("2.1e11");
    QString loss = QStringLiteral("0.002");
    bool youngsRows = true; ///< one Young's-modulus row, 2.2e11 at the script's frequency
};

/// The script for `shell` facing `cavity`, its spectra rows at `freq`; `failAt` breaks the k-th
/// call (0: none).
inline QByteArray FakeQuillScript(const QString& shell, const QString& cavity, double freq, int failAt = 0,
                                  const FakeQuillPlate& plate = FakeQuillPlate())
{
    const QString f = QString::number(freq);
    const QString script = QStringLiteral(R"js({"failAtCall": %1, "objects": {
  "app": {"ProjectFile": null, "SetVisible": null, "CloseWindows": {"quit": true}, "Version": "4.2.0 build(4420)",
          "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
  "project": {"FilePathName": "/data/car.qpj", "WorksheetCount": 1, "WorksheetPartNo": "101",
              "WorksheetPartName": "Dash", "WorksheetIndex": null, "DoScanSubsystem": true,
              "ScanSubsystemCount": 1, "GetScanSubsystem": {"byArgs": {"0,20481024": "@scan"}},
              "ReleaseScanSubsystem": null, "GetWorksheet": "@sheet", "GetLayerDatabase": "@ldb",
              "ConfigCount": 1, "GetConfig": "@cfg", "FaceConnectCavity": "%3",
              "ConfigValue": {"byArgs": {"SCAN_GRID_SIZE": "20", "AUTO_CUTOFF_PEAK_FLAG": "1"}},
              "ProjectHistory": "@history"},
  "cfg": {"Keyword": "LDB_DEFAULT_FOAM", "Value": "FoamDB"},
  "ldb": {"PartName": "Dash", "GetMaterial": "@mat"},
  "mat": {"DBLayerMaterialItem": {"result": "", "byArgs": {"1": "Steel", "2": "DC04", "3": "cold rolled",
                                  "4": "7800", "5": "%5", "6": "0.3", "9": "%6"}},
          "DBLayerMaterialItemEq": "", "IsYoungsFreq": %7, "YoungsFreqCount": 1, "YoungsFreq": "%4",
          "YoungsFreqValue": "2.2e11", "IsLossFreq": false, "LossFreqCount": 0},
  "scan": {"Shell": "%2", "Cavity": "%3", "GridSize": 20, "GapArea": 0, "Orientation_x": 1.0,
           "Orientation_y": 2.9, "AreasCount": 1, "GetAreas": "@area", "GridCount": 1, "GetGrid": "@grid",
           "TrimGapCount": 0},
  "grid": {"Org_x": 100, "Org_y": 0, "Count": 3},
  "area": {"AreaNo": 0, "MethodType": 0, "AreaPercent": 60, "FDampings": 0, "FTrims": 1, "BDampings": 0,
           "BTrims": 0, "FProps1Count": 1, "BProps1Count": 0, "FProps2Count": 0, "BProps2Count": 0,
           "GetFProps1": "@foam"},
  "foam": {"Type": 0, "LayerNo": 1, "LockNumber": 7, "LockPassword": "s3cret",
           "Item": {"result": "", "byArgs": {"0": "20", "1": "FoamDB", "2": "30", "3": "100000", "4": "0.3",
                    "5": "0.95", "6": "1.2", "7": "0.1", "12": "20000", "16": "501", "17": "Insulator", "18": "M1"}}},
  "sheet": {"SubsystemCount": 1, "SubsystemName": "%2", "SubsystemCavityCount": 1, "SubsystemCavity": "%3",
            "SubsystemSufaceCavity": "", "SubsystemPartNo": "PDB", "SubsystemMaterialNo": "M7", "SubsystemThickness": "0.0015",
            "LeakCount": 1, "LeakName": "L1", "LeakShell": "%2", "LeakDepth": "0.01", "LeakWidth": "0.002",
            "LeakLength": "0.1", "LeakArea": "", "LeakResist": "0", "LeakType": "0", "IsLeakWidthFreq": false,
            "LeakFreqCount": 1, "LeakFreq": "%4", "LeakTL": "33", "LeakIL1": "", "LeakIL2": ""},
  "history": {"ID": 0, "AppName": "Quill", "AppVersion": "4.2.0", "PathName": "/data/car.qpj",
              "RevoModelName": "Car", "ChildCount": 0}}})js")
                                   .arg(failAt)
                                   .arg(shell, cavity, f, plate.youngs, plate.loss,
                                        plate.youngsRows ? QStringLiteral("true") : QStringLiteral("false"));
    return script.toUtf8();
}
