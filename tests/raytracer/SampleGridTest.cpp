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

// Two workers never see the same memory; a worker going on to the band below or above its
// last one keeps the row they share, with its points; any other band starts afresh.
TEST(SampleGridTest, AWorkerKeepsTheRowItSharesWithItsLastBandOnly)
{
    SampleGrid grid;
    makeGrid(grid, 10, 16, 4, 2); // bands 0..4, 4..8, 8..12, 12..16
    std::vector<SampleGrid::Row> band0 = rowsOf(grid, 0, 0, 1);
    std::vector<SampleGrid::Row> band1 = rowsOf(grid, 1, 1, 1);
    for (size_t i = 0; i < band0.size(); ++i)
        for (size_t j = 0; j < band1.size(); ++j)
            EXPECT_NE(band0[i].colours, band1[j].colours) << "rows " << i << " and " << j << " of two workers";
    EXPECT_EQ(grid.rowsTracedTwice(), 1) << "both bands started the row they share afresh";

    // Down: band 0's bottom row is band 1's top row, still current; the rest is new.
    stamp(band0[4], 3, 0.25f);
    stamp(band0[2], 3, 0.25f);
    std::vector<SampleGrid::Row> down = rowsOf(grid, 1, 0, 1);
    EXPECT_EQ(down[0].colours, band0[4].colours);
    EXPECT_TRUE(isCurrent(down[0], 3));
    EXPECT_EQ(down[0].colours[3].x, 0.25f);
    EXPECT_FALSE(isCurrent(down[2], 3)) << "inner rows are the band's own";
    EXPECT_FALSE(isCurrent(down[4], 3));
    EXPECT_EQ(grid.rowsTracedTwice(), 0) << "band 1 is now worker 0's, after band 0";

    // Up: band 2 on worker 1, then band 1 above it keeps band 2's top row as its bottom row.
    std::vector<SampleGrid::Row> band2 = rowsOf(grid, 2, 1, 1);
    stamp(band2[0], 6, 0.5f);
    std::vector<SampleGrid::Row> up = rowsOf(grid, 1, 1, 1);
    EXPECT_EQ(up[4].colours, band2[0].colours);
    EXPECT_TRUE(isCurrent(up[4], 6));
    EXPECT_FALSE(isCurrent(up[0], 6));

    // A band apart from the last one, or the same band in the next frame, starts afresh.
    stamp(up[0], 1, 1.0f);
    stamp(up[4], 1, 1.0f);
    std::vector<SampleGrid::Row> apart = rowsOf(grid, 3, 1, 1);
    EXPECT_FALSE(isCurrent(apart[0], 1));
    EXPECT_FALSE(isCurrent(apart[4], 1));
    EXPECT_FALSE(isCurrent(rowsOf(grid, 2, 0, 2)[0], 3)) << "next frame";
}

// A worker's inner rows are current only while it traces the same band of the same frame.
TEST(SampleGridTest, InnerRowsAreCurrentForOneBandOfOneFrame)
{
    SampleGrid grid;
    makeGrid(grid, 8, 16, 4, 1);
    std::vector<SampleGrid::Row> rows = rowsOf(grid, 1, 0, 7);
    stamp(rows[2], 5, 1.0f);
    stamp(rows[0], 5, 1.0f);
    EXPECT_TRUE(isCurrent(rowsOf(grid, 1, 0, 7)[2], 5)) << "same band, same frame";
    EXPECT_TRUE(isCurrent(rowsOf(grid, 1, 0, 7)[0], 5));
    EXPECT_FALSE(isCurrent(rowsOf(grid, 2, 0, 7)[2], 5)) << "the next band reuses the rows";
    EXPECT_FALSE(isCurrent(rowsOf(grid, 1, 0, 7)[2], 5)) << "coming back is a new band";
    EXPECT_FALSE(isCurrent(rowsOf(grid, 1, 0, 8)[2], 5)) << "next frame";
    Vector3 c;
    EXPECT_FALSE(grid.traced(5, 6, 7, c)) << "rows are kept only when asked for";
}

// With every row kept, every point a frame traced can be read back afterwards, on whichever
// side of two bands' common row it was traced.
TEST(SampleGridTest, KeepingEveryRowKeepsEveryPointOfFinishedBands)
{
    SampleGrid grid;
    makeGrid(grid, 8, 10, 4, 2, true); // bands 0..4, 4..8, 8..10
    std::vector<SampleGrid::Row> band0 = rowsOf(grid, 0, 0, 3);
    stamp(band0[4], 3, 0.25f); // for the band above the common row only
    stamp(band0[2], 7, 0.75f);
    std::vector<SampleGrid::Row> band1 = rowsOf(grid, 1, 1, 3);
    stamp(band1[0], 5, 0.5f); // for the band below only
    Vector3 c;
    EXPECT_FALSE(grid.traced(7, 2, 3, c)) << "band 0 is not finished";
    grid.finishBand(0);
    grid.finishBand(1);
    ASSERT_TRUE(grid.traced(7, 2, 3, c));
    EXPECT_EQ(c.z, 0.75f);
    ASSERT_TRUE(grid.traced(3, 4, 3, c));
    EXPECT_EQ(c.x, 0.25f);
    ASSERT_TRUE(grid.traced(5, 4, 3, c));
    EXPECT_EQ(c.x, 0.5f);
    EXPECT_FALSE(grid.traced(4, 4, 3, c)) << "traced by neither";
    EXPECT_FALSE(grid.traced(3, 4, 4, c)) << "another frame";
    // The picture's bottom row, kept from the last band.
    std::vector<SampleGrid::Row> band2 = rowsOf(grid, 2, 0, 3);
    stamp(band2[2], 8, 1.0f);
    grid.finishBand(0);
    EXPECT_TRUE(grid.traced(8, 10, 3, c));
    EXPECT_FALSE(grid.traced(9, 6, 3, c)) << "outside the grid";
    EXPECT_FALSE(grid.traced(7, 11, 3, c)) << "outside the grid";
}

TEST(SampleGridTest, ArrangingAgainKeepsTheRowsUnlessTheLayoutChanges)
{
    SampleGrid grid;
    makeGrid(grid, 8, 8, 4, 2);
    std::vector<SampleGrid::Row> rows = rowsOf(grid, 0, 0, 1);
    stamp(rows[1], 1, 1.0f);
    EXPECT_TRUE(grid.arrange(4, 1));
    EXPECT_TRUE(grid.arrange(4, 2));
    EXPECT_TRUE(isCurrent(rowsOf(grid, 0, 0, 1)[1], 1)) << "same layout: nothing reallocated";
    EXPECT_TRUE(grid.arrange(2, 2));
    EXPECT_FALSE(isCurrent(rowsOf(grid, 0, 0, 1)[1], 1)) << "new band height: fresh stamps";
    EXPECT_FALSE(grid.arrange(0, 1));
    SampleGrid empty;
    EXPECT_FALSE(empty.arrange(4, 1));
    EXPECT_FALSE(empty.configure(0, 10, 1.0, 0.8));
}

// What a 3840 x 2160 frame holds: a few megabytes in bands of the finest detail,
// against a colour and a stamp for every one of its 8.3 million points.
TEST(SampleGridTest, AnUltraHdFrameNeedsFarLessThanAColourPerPoint)
{
    SampleGrid bands;
    makeGrid(bands, 3840, 2160, 4, 8);
    EXPECT_LT(bands.bytes(), size_t{4} * 1000 * 1000);
    SampleGrid everyRow;
    makeGrid(everyRow, 3840, 2160, 4, 8, true);
    EXPECT_GT(everyRow.bytes(), size_t{3841} * 2161 * 16);
}
