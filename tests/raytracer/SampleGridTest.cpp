#include <gtest/gtest.h>

#include <vector>

#include "raytracer/SampleGrid.h"

namespace
{

void makeGrid(SampleGrid& grid, int32_t width, int32_t height, int32_t bandHeight, int32_t workers,
              bool keepEveryRow = false)
{
    EXPECT_TRUE(grid.configure(width, height, 1.0, 0.8));
    grid.keepEveryRow(keepEveryRow);
    EXPECT_TRUE(grid.arrange(bandHeight, workers));
}

std::vector<SampleGrid::Row> rowsOf(SampleGrid& grid, int32_t band, int32_t worker, int32_t frame)
{
    std::vector<SampleGrid::Row> rows(static_cast<size_t>(grid.bandHeight()) + 1);
    grid.bandRows(band, worker, frame, rows.data());
    return rows;
}

void stamp(SampleGrid::Row& row, int32_t x, float value)
{
    row.stamps[x] = row.current;
    row.colours[x] = Vector3(value, value, value);
}

bool isCurrent(const SampleGrid::Row& row, int32_t x)
{
    return row.stamps[x] == row.current;
}

} // namespace

TEST(SampleGridTest, BandsCoverThePictureAndTheLastEndsAtItsBottom)
{
    struct Case
    {
        int32_t height, bandHeight, bands;
    };
    for (const Case& c : {Case{480, 4, 120}, Case{481, 4, 121}, Case{250, 8, 32}, Case{3, 4, 1}, Case{4, 4, 1},
                          Case{5, 4, 2}, Case{1, 1, 1}})
        EXPECT_EQ(SampleGrid::bandCount(c.height, c.bandHeight), c.bands) << c.height << "/" << c.bandHeight;
}

// Neighbouring bands see the same memory for the row they share, on any worker; a band's
// inner rows are the worker's own.
TEST(SampleGridTest, NeighbouringBandsShareTheirCommonRowOnly)
{
    SampleGrid grid;
    makeGrid(grid, 10, 10, 4, 2); // bands 0..4, 4..8, 8..10
    std::vector<SampleGrid::Row> band0 = rowsOf(grid, 0, 0, 1);
    std::vector<SampleGrid::Row> band1 = rowsOf(grid, 1, 1, 1);
    std::vector<SampleGrid::Row> band2 = rowsOf(grid, 2, 0, 1);
    EXPECT_EQ(band0[4].colours, band1[0].colours);
    EXPECT_EQ(band0[4].stamps, band1[0].stamps);
    EXPECT_EQ(band1[4].colours, band2[0].colours);
    EXPECT_NE(band0[1].colours, band1[1].colours) << "inner rows of two workers";

    // A colour stored through one band is current and readable through the other.
    stamp(band0[4], 3, 0.25f);
    EXPECT_TRUE(isCurrent(band1[0], 3));
    EXPECT_EQ(band1[0].colours[3].x, 0.25f);
    Vector3 c;
    EXPECT_TRUE(grid.traced(3, 4, 1, c));
    EXPECT_EQ(c.y, 0.25f);
    EXPECT_FALSE(grid.traced(3, 4, 2, c)) << "another frame";
    // The bottom row of the picture is kept too.
    stamp(band2[2], 10, 0.5f);
    EXPECT_TRUE(grid.traced(10, 10, 1, c));
}

// A worker's inner rows are current only while it traces the same band of the same frame.
TEST(SampleGridTest, InnerRowsAreCurrentForOneBandOfOneFrame)
{
    SampleGrid grid;
    makeGrid(grid, 8, 16, 4, 1);
    std::vector<SampleGrid::Row> rows = rowsOf(grid, 1, 0, 7);
    stamp(rows[2], 5, 1.0f);
    stamp(rows[0], 5, 1.0f); // a shared row
    EXPECT_TRUE(isCurrent(rowsOf(grid, 1, 0, 7)[2], 5)) << "same band, same frame";
    EXPECT_FALSE(isCurrent(rowsOf(grid, 2, 0, 7)[2], 5)) << "the next band reuses the rows";
    EXPECT_FALSE(isCurrent(rowsOf(grid, 1, 0, 7)[2], 5)) << "coming back is a new band";
    EXPECT_FALSE(isCurrent(rowsOf(grid, 1, 0, 8)[2], 5)) << "next frame";
    EXPECT_TRUE(isCurrent(rowsOf(grid, 1, 0, 7)[0], 5)) << "shared rows last the frame";
    Vector3 c;
    EXPECT_FALSE(grid.traced(5, 6, 7, c)) << "inner rows are not kept";
}

// With every row kept, every point a frame traced can be read back afterwards.
TEST(SampleGridTest, KeepingEveryRowKeepsInnerPoints)
{
    SampleGrid grid;
    makeGrid(grid, 8, 8, 4, 2, true);
    std::vector<SampleGrid::Row> rows = rowsOf(grid, 1, 1, 3);
    stamp(rows[2], 7, 0.75f);
    Vector3 c;
    ASSERT_TRUE(grid.traced(7, 6, 3, c));
    EXPECT_EQ(c.z, 0.75f);
    EXPECT_FALSE(grid.traced(9, 6, 3, c)) << "outside the grid";
    EXPECT_FALSE(grid.traced(7, 9, 3, c)) << "outside the grid";
}

TEST(SampleGridTest, ArrangingAgainKeepsTheRowsUnlessTheLayoutChanges)
{
    SampleGrid grid;
    makeGrid(grid, 8, 8, 4, 2);
    std::vector<SampleGrid::Row> rows = rowsOf(grid, 0, 0, 1);
    stamp(rows[0], 1, 1.0f);
    EXPECT_TRUE(grid.arrange(4, 1));
    EXPECT_TRUE(grid.arrange(4, 2));
    EXPECT_TRUE(isCurrent(rowsOf(grid, 0, 0, 1)[0], 1)) << "same layout: nothing reallocated";
    EXPECT_TRUE(grid.arrange(2, 2));
    EXPECT_FALSE(isCurrent(rowsOf(grid, 0, 0, 1)[0], 1)) << "new band height: fresh stamps";
    EXPECT_FALSE(grid.arrange(0, 1));
    SampleGrid empty;
    EXPECT_FALSE(empty.arrange(4, 1));
    EXPECT_FALSE(empty.configure(0, 10, 1.0, 0.8));
}

// What a 3840 x 2160 frame holds: a few tens of megabytes in bands of the finest detail,
// against a colour and a stamp for every one of its 8.3 million points.
TEST(SampleGridTest, AnUltraHdFrameNeedsFarLessThanAColourPerPoint)
{
    SampleGrid bands;
    makeGrid(bands, 3840, 2160, 4, 8);
    EXPECT_LT(bands.bytes(), size_t{40} * 1000 * 1000);
    SampleGrid everyRow;
    makeGrid(everyRow, 3840, 2160, 4, 8, true);
    EXPECT_GT(everyRow.bytes(), size_t{3841} * 2161 * 16);
}
