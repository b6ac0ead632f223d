/*
 * Maps a play-order index or a short name to a newly made scene; a name goes through index first,
 * and the -1 for an unknown one leads make to return null.
 */
#include "scenes/DemoScenes.h"

#include "scenes/BallsFallsScene.h"
#include "scenes/CandyScene.h"
#include "scenes/MusicScene.h"
#include "scenes/PillsScene.h"
#include "scenes/SheepScene.h"
#include "scenes/TicTacScene.h"

// Entry k must name the scene that case k of make builds, since nothing else ties the two orders
// together.
const char* const DemoScenes::kNames[kCount] = {"sheep", "candy", "music", "tictac", "pills", "balance"};

std::unique_ptr<Scene> DemoScenes::make(int32_t index)
{
    switch (index)
    {
    case 0:
        return std::make_unique<SheepScene>();
    case 1:
        return std::make_unique<CandyScene>();
    case 2:
        return std::make_unique<MusicScene>();
    case 3:
        return std::make_unique<TicTacScene>();
    case 4:
        return std::make_unique<PillsScene>();
    case 5:
        return std::make_unique<BallsFallsScene>();
    default:
        return nullptr;
    }
}

int32_t DemoScenes::index(const std::string& name)
{
    for (int32_t k = 0; k < kCount; ++k)
    {
        if (name == kNames[k])
        {
            return k;
        }
    }
    return -1;
}
