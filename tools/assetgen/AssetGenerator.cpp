/*
 * Builds the demo's textures and camera paths in memory as named byte buffers, then saves them to
 * a folder one by one, stopping at the first write that fails.
 */
#include "tools/assetgen/AssetGenerator.h"

#include "capture/OutputFile.h"
#include "tools/assetgen/CameraFlights.h"
#include "tools/assetgen/DirectorsCut.h"
#include "tools/assetgen/TextureArt.h"

std::vector<AssetGenerator::Asset> AssetGenerator::generate()
{
    std::vector<Asset> assets;
    assets.push_back({"marb009.tga", TextureArt::marble().encodeTGA(false)});
    assets.push_back({"wood057.tga", TextureArt::wood().encodeTGA(false)});
    assets.push_back({"multi001.tga", TextureArt::candy().encodeTGA(false)});
    assets.push_back({"music023.tga", TextureArt::musicStaff().encodeTGA(false)});
    assets.push_back({"comp013.tga", TextureArt::compactDisc().encodeTGA(false)});
    assets.push_back({"red011.tga", TextureArt::redWheel().encodeTGA(false)});
    assets.push_back({"lightflare.tga", TextureArt::lightFlare().encodeTGA(false)});
    assets.push_back({"flare3.tga", TextureArt::ghostRing().encodeTGA(true)});
    assets.push_back({"sheep.pth", CameraFlights::sheep().encodePath()});
    assets.push_back({"candy1.pth", CameraFlights::candy().encodePath()});
    assets.push_back({"music.pth", CameraFlights::music().encodePath()});
    assets.push_back({"tictac.pth", CameraFlights::tictac().encodePath()});
    assets.push_back({"pills.pth", CameraFlights::pills().encodePath()});
    assets.push_back({"ballsfalls.pth", CameraFlights::ballsfalls().encodePath()});
    // The remastered paths carry a "-cut" suffix, so they sit beside the classic ones in one
    // folder without overwriting them. The see-saw scene's pair differs in stem too:
    // ballsfalls.pth and balance-cut.pth.
    assets.push_back({"sheep-cut.pth", DirectorsCut::sheep().encodePath()});
    assets.push_back({"candy-cut.pth", DirectorsCut::candy().encodePath()});
    assets.push_back({"music-cut.pth", DirectorsCut::music().encodePath()});
    assets.push_back({"tictac-cut.pth", DirectorsCut::tictac().encodePath()});
    assets.push_back({"pills-cut.pth", DirectorsCut::pills().encodePath()});
    assets.push_back({"balance-cut.pth", DirectorsCut::balance().encodePath()});
    return assets;
}

bool AssetGenerator::writeAll(const std::string& folder, std::string& error)
{
    // The whole list is built before the first write, and the loop keeps it alive, so the
    // reference stays valid throughout.
    for (const Asset& asset : generate())
    {
        // The slash is added here, so "resources" gives "resources/marb009.tga". If flare3.tga,
        // the eighth asset, fails, seven files are already written and the twelve paths are not
        // tried.
        if (!OutputFile::writeWhole(folder + "/" + asset.name, asset.bytes.data(), asset.bytes.size(), error))
            return false;
    }
    return true;
}
