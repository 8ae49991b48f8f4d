// The formats of one worksheet of the Excel double: column widths and row heights (with the geometry in
// points they give), the cell formats a range reaches (indent level, reading order), merged areas and
// the cells' notes. Widths and heights are kept as runs of equal values, cell formats as the areas they
// were given to, so that a whole column or row costs one entry, as in Excel.
//
// Nothing here raises and nothing checks limits: the server refuses what Excel refuses before it
// writes (see the limits below).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "officecomp/office/excel/model/A1.h"

namespace officecomp::office::excel::model {

// Excel's reading orders (xlContext, xlLTR, xlRTL).
inline constexpr std::int32_t xlContext = -5002;
inline constexpr std::int32_t xlLTR = -5003;
inline constexpr std::int32_t xlRTL = -5004;

inline constexpr double StandardColumnWidth = 8.43; // characters of the standard font
inline constexpr double StandardRowHeight = 15.0;   // points
inline constexpr double MaxColumnWidth = 255.0;
inline constexpr double MaxRowHeight = 409.0;

// A column width in characters as points: what Range.Width adds up (8.43 gives 48).
double ColumnWidthPoints(double characters) noexcept;

// Values by 1-based index over [1, count], kept as disjoint runs; indices without a run have the default.
class RunValues {
public:
  explicit RunValues(double standard = 0) : FDefault(standard) {}

  double Get(std::int32_t i) const;
  void Assign(std::int32_t first, std::int32_t last, double value);
  // The value every index of [first, last] has; empty when they differ.
  std::optional<double> Uniform(std::int32_t first, std::int32_t last) const;
  // The sum of f(value) over [first, last].
  template <class F> double Sum(std::int32_t first, std::int32_t last, F&& f) const;
  std::size_t RunCount() const noexcept { return FRuns.size(); }
  friend bool operator==(const RunValues&, const RunValues&) = default;

private:
  double FDefault;
  std::map<std::int32_t, std::pair<std::int32_t, double>> FRuns; // first -> (last, value)
};

template <class F> double RunValues::Sum(std::int32_t first, std::int32_t last, F&& f) const {
  if (last < first) return 0;
  double total = 0;
  std::int64_t covered = 0;
  auto it = FRuns.upper_bound(first);
  if (it != FRuns.begin()) --it;
  for (; it != FRuns.end() && it->first <= last; ++it) {
    const std::int32_t a = std::max(first, it->first), b = std::min(last, it->second.first);
    if (b < a) continue;
    const std::int64_t n = std::int64_t{b} - a + 1;
    total += static_cast<double>(n) * f(it->second.second);
    covered += n;
  }
  total += static_cast<double>(std::int64_t{last} - first + 1 - covered) * f(FDefault);
  return total;
}

// A cell's own format, as far as the double keeps one.
struct CellFormat {
  std::int32_t IndentLevel = 0;
  std::int32_t ReadingOrder = xlContext;
  friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

class SheetFormat {
public:
  explicit SheetFormat(SheetLimits limits = {}) : FLimits(limits) {}

  const SheetLimits& Limits() const noexcept { return FLimits; }

  // ---- Columns and rows ----
  RunValues& ColumnWidths() noexcept { return FWidths; }
  const RunValues& ColumnWidths() const noexcept { return FWidths; }
  RunValues& RowHeights() noexcept { return FHeights; }
  const RunValues& RowHeights() const noexcept { return FHeights; }
  // Range.Left / Top / Width / Height of an area, in points.
  double Left(const Area& a) const;
  double Top(const Area& a) const;
  double Width(const Area& a) const;
  double Height(const Area& a) const;

  // ---- Cell formats ----
  CellFormat Format(std::int32_t row, std::int32_t col) const;
  void SetIndentLevel(const Area& a, std::int32_t level);
  void SetReadingOrder(const Area& a, std::int32_t order);
  // Range.ClearFormats: the cells' formats back to the defaults (widths and heights stay).
  void ClearFormats(const Area& a);
  // The indent level / reading order every cell of the area has; empty when they differ.
  std::optional<std::int32_t> UniformIndentLevel(const Area& a) const;
  std::optional<std::int32_t> UniformReadingOrder(const Area& a) const;
  std::size_t FormatLayerCount() const noexcept { return FLayers.size(); }

  // ---- Merged areas ----
  void Merge(const Area& a);
  // Removes every merged area that meets a.
  void UnMerge(const Area& a);
  const std::vector<Area>& MergedAreas() const noexcept { return FMerged; }

  // ---- Notes (comments) of single cells ----
  const std::u16string* Note(std::int32_t row, std::int32_t col) const;
  void SetNote(std::int32_t row, std::int32_t col, std::u16string text);
  void ClearNotes(const Area& a);

private:
  // A format given to an area: the fields it set (later layers win, cell by cell).
  struct Layer {
    Area Where;
    std::optional<std::int32_t> IndentLevel;
    std::optional<std::int32_t> ReadingOrder;
  };
  void AddLayer(Layer layer);
  template <class Field> std::optional<std::int32_t> Uniform(const Area& a, Field field) const;

  SheetLimits FLimits;
  RunValues FWidths{StandardColumnWidth};
  RunValues FHeights{StandardRowHeight};
  std::vector<Layer> FLayers;
  std::vector<Area> FMerged;
  std::map<std::pair<std::int32_t, std::int32_t>, std::u16string> FNotes;
};

} // namespace officecomp::office::excel::model
