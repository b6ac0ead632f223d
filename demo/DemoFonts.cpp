/*
 * Turns a display height into one pixel height per font and creates the fonts at those heights.
 * create fills size through sizesForHeight before it asks the display for the first handle.
 */
#include "demo/DemoFonts.h"

#include "display/Painter.h"

namespace
{

struct SizeRow
{
    int32_t height;
    int32_t sizes[DemoFonts::kCount];
};

const SizeRow kSizeTable[] = {
    {240, {28, 20, 60, 38, 14}},  {384, {44, 32, 96, 60, 22}},   {480, {56, 40, 120, 76, 28}},
    {600, {70, 50, 150, 95, 35}}, {768, {89, 64, 192, 121, 45}},
};

} // namespace

void DemoFonts::sizesForHeight(int32_t displayHeight, int32_t sizes[kCount])
{
    const SizeRow* reference = nullptr;
    for (const SizeRow& row : kSizeTable)
    {
        if (row.height == displayHeight)
        {
            for (int i = 0; i < kCount; ++i)
            {
                sizes[i] = row.sizes[i];
            }
            return;
        }
        // The scaling below reads through this pointer, so the table must keep its 480 row.
        if (row.height == 480)
        {
            reference = &row;
        }
    }
    for (int i = 0; i < kCount; ++i)
    {
        // At height 720 a size of 56 becomes 56 * 720 / 480 = 84; at height 8 a size of 28 gives
        // 0, which is raised to 1. The product is 64-bit so that it cannot overflow.
        const int64_t scaled = static_cast<int64_t>(reference->sizes[i]) * displayHeight / 480;
        sizes[i] = scaled < 1 ? 1 : static_cast<int32_t>(scaled);
    }
}

bool DemoFonts::create(Painter& display)
{
    sizesForHeight(display.height(), size);
    for (int i = 0; i < kCount; ++i)
    {
        handle[i] = display.createFont("Arial", size[i], true, false, false);
        if (handle[i] == 0)
        {
            return false;
        }
    }
    return true;
}
