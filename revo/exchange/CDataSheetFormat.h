// What the data-sheet workbook and the data text share: the four data types with their sheet
// markers, section lines and item headers, and the error a converter stops with.
#pragma once

#include "workbook/CWorkbook.h"

#include <QString>

/// One data type of the data sheets.
struct CDataSheetType {
    int elementType;    ///< element type id of the data set
    int namesPerItem;   ///< 2 for coupling loss factors, 1 otherwise
    const char* marker; ///< row 4 of a sheet, line 4 of a text
    const char* section;
    const char* itemHeader; ///< with the names ("%1", "%2") and the item code ("%3")
};

/// A conversion that stopped; its text is the message shown to the user.
class CDataSheetError : public CWorkbookError {
public:
    using CWorkbookError::CWorkbookError;
};

namespace DataSheet {

inline constexpr int kClfs = 0;
inline constexpr int kTotalDlfs = 1;
inline constexpr int kIntrinsicDlfs = 2;
inline constexpr int kInputPowers = 3;

/// The table row of a marker, -1 for none (exact, case-sensitive).
int FindType(const QString& marker);
const CDataSheetType& Type(int row);

/// Item codes written after the tab of an item header.
inline constexpr int kClfCode = 36;
inline constexpr int kTotalDlfCode = 42;
inline constexpr int kIntrinsicDlfCode = 43;
inline constexpr int kInputPowerCode = 3;  ///< block "#IP"
inline constexpr int kInputEnergyCode = 5; ///< block "#IE"
inline constexpr int kCavityInputCode = 64;
inline constexpr int kOtherInputCode = 66;

/// First row of the data blocks of a sheet.
inline constexpr int kFirstBlockRow = 10;
/// Longest field of a user-defined band line.
inline constexpr int kMaxBandField = 255;

inline const QLatin1String kThirdOctaveKeyword("THIRD_OCTAVE_FREQUENCY_DOMAIN");
inline const QLatin1String kUserDefinedKeyword("USER_DEFINED_FREQUENCY_DOMAIN");

} // namespace DataSheet
