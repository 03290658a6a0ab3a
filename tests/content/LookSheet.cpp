// Writes look sheets of the content models as PNGs into the folder given, for a person to
// look at: the atlas, every style as a building, every style's pieces blown apart, the
// side-on view and the ground.
//
//   content_look <folder>

#include "LookScenes.h"

#include "engine/core/Random.h"
#include "engine/render/GlContext.h"
#include "engine/render/Image.h"

#include <cstdio>
#include <string>

using namespace sm;
using namespace sm::test;

namespace {

// Draws fixed scenes of the content models without a window and writes each as a PNG into the
// folder given on the command line. main sets up one context and renderer, makes the atlas and a
// single material on it, then fills a list of draw items for each scene and passes it to Draw with
// a camera. Draw renders into the context's backbuffer and saves that same buffer before the next
// scene overwrites it. The street scene is drawn twice, in perspective and side-on.
struct Sheet {
    std::unique_ptr<GlContext> context;
    // Built on the context, so it is declared after it: members are destroyed in reverse order,
    // and the renderer goes while its context still exists.
    std::unique_ptr<Renderer> renderer;
    std::string folder;

    void Draw(const std::string& name, const CameraView& camera,
              const std::vector<DrawItem>& items) {
        renderer->Render(camera, items, CityDay(), context->Backbuffer());
        std::string error;
        // A sheet that can't be saved is reported, and the run goes on to the next one.
        if (!SaveScreenshot(context->Backbuffer(), folder + "/" + name + ".png", &error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
};

CameraView Perspective(const Vec3& position, const Vec3& euler, float fov = 40) {
    CameraView c;
    c.position = position;
    c.rotation = math::Euler(euler);
    c.fieldOfView = fov;
    // The same size as the headless context made in main, so the picture fills the saved image.
    c.viewport = {0, 0, 1600, 900};
    c.nearClip = 0.3f;
    c.farClip = 300;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: content_look <folder>\n");
        return 2;
    }
    Sheet sheet;
    sheet.context = GlContext::CreateHeadless({{1600, 900}});
    sheet.renderer = std::make_unique<Renderer>(*sheet.context);
    RenderSettings settings;
    settings.profile = PostProfile::Rich;
    settings.hdr = true;
    sheet.renderer->SetSettings(settings);
    sheet.folder = argv[1];

    std::shared_ptr<Texture> atlas = MakeCityAtlas();
    Image atlasImage{atlas->Width(), atlas->Height(), atlas->Pixels()};
    WritePng(sheet.folder + "/atlas.png", atlasImage);
    auto material = CityMaterial(atlas);
    std::vector<StoreySpec> specs = LookSpecs();

    std::vector<DrawItem> city;
    Place(city, MakeStreetStrip(80, 6), material, At({0, 0, 0}));
    // Buildings stand 8 apart, from x -16 to 16, on a strip reaching from -40 to 40. The fourth
    // spec gets a single storey, the others three.
    for (size_t i = 0; i < specs.size(); ++i)
        Building(city, specs[i], i == 3 ? 1 : 3, {float(i) * 8.0f - 16.0f, 0, 0}, material);
    sheet.Draw("styles", Perspective({-14, 16, -30}, {18, 22, 0}), city);

    // Keeps the default rotation and moves back to z -30, looking at the fronts of the buildings.
    CameraView side;
    side.projection = ProjectionType::Orthographic;
    side.orthographicSize = 9;
    side.position = {0, 8, -30};
    side.viewport = {0, 0, 1600, 900};
    side.farClip = 200;
    sheet.Draw("side", side, city);

    std::vector<DrawItem> broken;
    for (size_t i = 0; i < specs.size(); ++i) {
        Vec3 base(float(i) * 9.0f - 18.0f, 0, 0);
        std::vector<Fragment> pieces = FractureStorey(specs[i], 30, 11 + uint32_t(i));
        // Spreads the pieces from the storey's middle, 4 higher than the base. For a storey 3
        // high, a piece centred at floor level ends at 4 + 1.5 - 1.5 x 1.45 = 3.325, clear of the
        // whole copy below.
        Pieces(broken, pieces, {0, specs[i].size.y * 0.5f, 0}, base + Vec3(0, 4, 0), 1.45f,
               material);
        // The same pieces with spread 1, which puts them back together, so gaps left by the
        // fracture would show. The middle cancels out at that spread and can be zero.
        Pieces(broken, pieces, {0, 0, 0}, base - Vec3(0, 1.5f, 0), 1.0f, material);
    }
    sheet.Draw("pieces", Perspective({-10, 9, -26}, {12, 15, 0}), broken);

    std::vector<DrawItem> ground;
    // A fixed seed, so the tiles get the same turns on each run and sheets can be compared.
    Random random(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Quarter turns only, since other angles would take the square tiles' edges out of
            // line.
            Quat yaw = math::Euler(0, 90.0f * float(random.Range(0, 4)), 0);
            // The step of 7 has to equal the default tile's size, or the tiles would overlap or
            // leave gaps.
            Place(ground, MakeCityBlockTile(), material,
                  At({7.0f * float(c - 1), 0, 7.0f * float(r)}, yaw));
        }
    // All frames of one sign side by side, 3 wide and 4 apart, in front of the blocks.
    std::vector<std::shared_ptr<Mesh>> frames = BillboardFrames(4, 5, {3, 1.5f});
    for (size_t f = 0; f < frames.size(); ++f)
        Place(ground, frames[f], material, At({float(f) * 4.0f - 6.0f, 0, -6.5f}));
    // Stands on the middle tile of the grid, turned a little so that a side wall shows as well.
    Building(ground, specs[1], 2, {0, 0, 7}, material, math::Euler(0, 15, 0));
    sheet.Draw("ground", Perspective({0, 14, -20}, {30, 0, 0}, 50), ground);
    return 0;
}
