// A worksheet's formats: runs of widths and heights, format layers by area, merged areas and notes.
#include "officecomp/office/excel/model/SheetFormat.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace officecomp::office::excel::model {

double ColumnWidthPoints(double characters) noexcept {
  if (characters <= 0) return 0;
  // Pixels of the standard font (7 a character plus 5 of padding; narrower below one character), at 96
  // pixels an inch: 0.75 points a pixel.
  const double pixels = characters < 1 ? std::round(characters * 12) : std::round(characters * 7) + 5;
  return pixels * 0.75;
}

// ---- RunValues ------------------------------------------------------------------------------------

double RunValues::Get(std::int32_t i) const {
  auto it = FRuns.upper_bound(i);
  if (it == FRuns.begin()) return FDefault;
  --it;
  return i <= it->second.first ? it->second.second : FDefault;
}

void RunValues::Assign(std::int32_t first, std::int32_t last, double value) {
  if (last < first) return;
  // Cut the runs that overlap [first, last], keep their parts outside it.
  auto it = FRuns.upper_bound(first);
  if (it != FRuns.begin()) --it;
  std::vector<std::pair<std::int32_t, std::pair<std::int32_t, double>>> outside;
  while (it != FRuns.end() && it->first <= last) {
    const std::int32_t a = it->first, b = it->second.first;
    const double v = it->second.second;
    if (b < first) {
      ++it;
      continue;
    }
    if (a < first) outside.push_back({a, {first - 1, v}});
    if (b > last) outside.push_back({last + 1, {b, v}});
    it = FRuns.erase(it);
  }
  for (auto& run : outside)
    FRuns.insert(run);
  if (value != FDefault) FRuns[first] = {last, value};
}

std::optional<double> RunValues::Uniform(std::int32_t first, std::int32_t last) const {
  const double v = Get(first);
  auto it = FRuns.upper_bound(first);
  if (it != FRuns.begin()) --it;
  std::int64_t covered = 0;
  for (; it != FRuns.end() && it->first <= last; ++it) {
    const std::int32_t a = std::max(first, it->first), b = std::min(last, it->second.first);
    if (b < a) continue;
    if (it->second.second != v) return std::nullopt;
    covered += std::int64_t{b} - a + 1;
  }
  // Indices outside every run have the default.
  if (covered < std::int64_t{last} - first + 1 && v != FDefault) return std::nullopt;
  return v;
}

// ---- Geometry --------------------------------------------------------------------------------------

double SheetFormat::Left(const Area& a) const {
  return FWidths.Sum(1, a.Left - 1, ColumnWidthPoints);
}
double SheetFormat::Top(const Area& a) const {
  return FHeights.Sum(1, a.Top - 1, [](double h) { return h; });
}
double SheetFormat::Width(const Area& a) const {
  return FWidths.Sum(a.Left, a.Right, ColumnWidthPoints);
}
double SheetFormat::Height(const Area& a) const {
  return FHeights.Sum(a.Top, a.Bottom, [](double h) { return h; });
}

// ---- Cell formats ----------------------------------------------------------------------------------

namespace {

bool Covers(const Area& outer, const Area& inner) noexcept {
  return outer.Top <= inner.Top && outer.Left <= inner.Left && outer.Bottom >= inner.Bottom &&
         outer.Right >= inner.Right;
}

bool Meets(const Area& a, const Area& b) noexcept {
  return a.Top <= b.Bottom && b.Top <= a.Bottom && a.Left <= b.Right && b.Left <= a.Right;
}

} // namespace

void SheetFormat::AddLayer(Layer layer) {
  // A layer that the new one covers and overrides in every field it sets can no longer show.
  std::erase_if(FLayers, [&](const Layer& old) {
    return Covers(layer.Where, old.Where) && (!old.IndentLevel || layer.IndentLevel) &&
           (!old.ReadingOrder || layer.ReadingOrder);
  });
  FLayers.push_back(std::move(layer));
}

CellFormat SheetFormat::Format(std::int32_t row, std::int32_t col) const {
  CellFormat f;
  bool indent = false, order = false;
  for (auto it = FLayers.rbegin(); it != FLayers.rend() && !(indent && order); ++it) {
    if (!it->Where.Contains(row, col)) continue;
    if (!indent && it->IndentLevel) f.IndentLevel = *it->IndentLevel, indent = true;
    if (!order && it->ReadingOrder) f.ReadingOrder = *it->ReadingOrder, order = true;
  }
  return f;
}

void SheetFormat::SetIndentLevel(const Area& a, std::int32_t level) {
  AddLayer({a, level, std::nullopt});
}

void SheetFormat::SetReadingOrder(const Area& a, std::int32_t order) {
  AddLayer({a, std::nullopt, order});
}

void SheetFormat::ClearFormats(const Area& a) {
  const CellFormat standard;
  AddLayer({a, standard.IndentLevel, standard.ReadingOrder});
}

template <class Field> std::optional<std::int32_t> SheetFormat::Uniform(const Area& a, Field field) const {
  // The layers cut the area into blocks of equal format: one cell of each block stands for it.
  std::set<std::int32_t> rows{a.Top}, cols{a.Left};
  for (const Layer& l : FLayers) {
    if (!Meets(l.Where, a)) continue;
    if (l.Where.Top > a.Top) rows.insert(l.Where.Top);
    if (l.Where.Bottom < a.Bottom) rows.insert(l.Where.Bottom + 1);
    if (l.Where.Left > a.Left) cols.insert(l.Where.Left);
    if (l.Where.Right < a.Right) cols.insert(l.Where.Right + 1);
  }
  std::optional<std::int32_t> seen;
  for (std::int32_t r : rows)
    for (std::int32_t c : cols) {
      const std::int32_t v = field(Format(r, c));
      if (seen && *seen != v) return std::nullopt;
      seen = v;
    }
  return seen;
}

std::optional<std::int32_t> SheetFormat::UniformIndentLevel(const Area& a) const {
  return Uniform(a, [](const CellFormat& f) { return f.IndentLevel; });
}

std::optional<std::int32_t> SheetFormat::UniformReadingOrder(const Area& a) const {
  return Uniform(a, [](const CellFormat& f) { return f.ReadingOrder; });
}

// ---- Merged areas and notes ------------------------------------------------------------------------

void SheetFormat::Merge(const Area& a) {
  UnMerge(a);
  if (!a.IsSingleCell()) FMerged.push_back(a);
}

void SheetFormat::UnMerge(const Area& a) {
  std::erase_if(FMerged, [&](const Area& m) { return Meets(m, a); });
}

const std::u16string* SheetFormat::Note(std::int32_t row, std::int32_t col) const {
  auto it = FNotes.find({row, col});
  return it == FNotes.end() ? nullptr : &it->second;
}

void SheetFormat::SetNote(std::int32_t row, std::int32_t col, std::u16string text) {
  FNotes[{row, col}] = std::move(text);
}

void SheetFormat::ClearNotes(const Area& a) {
  std::erase_if(FNotes, [&](const auto& n) { return a.Contains(n.first.first, n.first.second); });
}

} // namespace officecomp::office::excel::model
