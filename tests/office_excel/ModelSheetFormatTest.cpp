// The Excel double's sheet formats: runs of widths and heights split and joined correctly, the geometry
// they give, and cell formats by area with the layers an area's new format hides dropped.
#include <gtest/gtest.h>

#include "officecomp/office/excel/model/SheetFormat.h"

namespace officecomp::office::excel::model {
namespace {

TEST(ModelRunValues, AssignSplitsTheRunsItOverlapsAndKeepsTheirOuterParts) {
  RunValues v(8.43);
  v.Assign(3, 10, 20);
  v.Assign(5, 6, 30);
  v.Assign(9, 12, 8.43); // back to the default: no run needed
  EXPECT_EQ(v.Get(2), 8.43);
  EXPECT_EQ(v.Get(3), 20.0);
  EXPECT_EQ(v.Get(5), 30.0);
  EXPECT_EQ(v.Get(7), 20.0);
  EXPECT_EQ(v.Get(9), 8.43);
  EXPECT_EQ(v.RunCount(), 3u);
  EXPECT_EQ(v.Uniform(5, 6), 30.0);
  EXPECT_EQ(v.Uniform(7, 8), 20.0);
  EXPECT_EQ(v.Uniform(9, 1000), 8.43);
  EXPECT_FALSE(v.Uniform(6, 7));
  EXPECT_FALSE(v.Uniform(8, 9)) << "a run's value and the default beyond it differ";
  EXPECT_EQ(v.Sum(1, 4, [](double x) { return x; }), 8.43 * 2 + 20 * 2);
  v.Assign(1, 1048576, 15);
  EXPECT_EQ(v.RunCount(), 1u);
  EXPECT_EQ(v.Uniform(1, 1048576), 15.0);
}

TEST(ModelSheetFormat, GeometryAddsUpWidthsInPointsAndHeights) {
  SheetFormat f;
  EXPECT_EQ(ColumnWidthPoints(8.43), 48.0);
  EXPECT_EQ(ColumnWidthPoints(0), 0.0);
  EXPECT_EQ(ColumnWidthPoints(0.5), 4.5);
  f.ColumnWidths().Assign(2, 2, 0); // a hidden column
  f.RowHeights().Assign(1, 2, 30);
  EXPECT_EQ(f.Left(Area{1, 3, 1, 3}), 48.0);
  EXPECT_EQ(f.Width(Area{1, 1, 1, 3}), 96.0);
  EXPECT_EQ(f.Top(Area{4, 1, 4, 1}), 75.0);
  EXPECT_EQ(f.Height(Area{2, 1, 3, 1}), 45.0);
}

TEST(ModelSheetFormat, CellFormatsByAreaReadCellByCellAndAsOneValue) {
  SheetFormat f;
  f.SetIndentLevel(Area{1, 1, 4, 4}, 2);
  f.SetIndentLevel(Area{2, 2, 2, 2}, 5);
  f.SetReadingOrder(Area{1, 1, 1048576, 1}, xlRTL); // column A
  EXPECT_EQ(f.Format(2, 2), (CellFormat{5, xlContext}));
  EXPECT_EQ(f.Format(3, 1), (CellFormat{2, xlRTL}));
  EXPECT_EQ(f.UniformIndentLevel(Area{3, 1, 4, 4}), 2);
  EXPECT_FALSE(f.UniformIndentLevel(Area{1, 1, 4, 4}));
  EXPECT_EQ(f.UniformReadingOrder(Area{5, 1, 900000, 1}), xlRTL);
  EXPECT_FALSE(f.UniformReadingOrder(Area{1, 1, 1, 2}));
  f.ClearFormats(Area{1, 1, 1048576, 16384});
  EXPECT_EQ(f.FormatLayerCount(), 1u) << "what the whole sheet's clearing covers is gone";
  EXPECT_EQ(f.UniformIndentLevel(Area{1, 1, 9, 9}), 0);
}

TEST(ModelSheetFormat, MergesReplaceWhatTheyMeetAndNotesClearByArea) {
  SheetFormat f;
  f.Merge(Area{1, 1, 2, 2});
  f.Merge(Area{2, 2, 3, 3});
  f.Merge(Area{5, 5, 5, 5}); // one cell is no merge
  EXPECT_EQ(f.MergedAreas(), (std::vector<Area>{Area{2, 2, 3, 3}}));
  f.SetNote(1, 1, u"a");
  f.SetNote(3, 3, u"b");
  f.ClearNotes(Area{1, 1, 2, 2});
  EXPECT_EQ(f.Note(1, 1), nullptr);
  ASSERT_NE(f.Note(3, 3), nullptr);
  EXPECT_EQ(*f.Note(3, 3), u"b");
}

} // namespace
} // namespace officecomp::office::excel::model
