// Excel's default colour palette (colour indexes 1 to 56) and its packed colour values, which
// the workbook commands use, turned into the RGB a file stores.
#pragma once

#include <cstdint>
#include <optional>

namespace ExcelPalette {
/// 0xRRGGBB of a colour index of the default palette; none outside 1..56.
std::optional<uint32_t> IndexToRgb(int index);
/// An Excel colour value (red + 256 green + 65536 blue) as 0xRRGGBB.
uint32_t ColorToRgb(uint32_t excelColor);
} // namespace ExcelPalette
