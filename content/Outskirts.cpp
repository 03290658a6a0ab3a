#include "content/Outskirts.h"

#include "content/MeshBuilder.h"
#include "content/Paint.h"
#include "content/Relief.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sm {

namespace {

using paint::Hash;
using paint::Rgb;

constexpr int kLand = 0;
constexpr int kWater = 1;
// Hedges beyond this many blocks from the city would only ever be seen through the haze.
constexpr int kHedgeReach = 6;
constexpr float kHedgeWidth = 0.45f;
constexpr float kHedgeHeight = 0.55f;
constexpr uint8_t kHedgeFaces = kAllFaces & ~kFaceBottom;
constexpr float kDeckDepth = 0.35f;
constexpr int kTreeSides = 5;

const Color kGrass = Rgb(0x5b8a45);
const Color kHedge = Rgb(0x3c5f31);
const Color kRoad = Rgb(0x4e535c);
const Color kBank = Rgb(0x7a6248);
const Color kWaterColor = Rgb(0x3f7598);
const Color kTrunk = Rgb(0x6b4a33);
const Color kCrowns[] = {Rgb(0x355f2e), Rgb(0x44733a), Rgb(0x2f5a3a)};
// Ripening wheat, young barley, pasture, ploughed earth, rapeseed.
const Color kCrops[] = {Rgb(0xc7ae62), Rgb(0x8cab58), Rgb(0x6d9a4f), Rgb(0x8a6a4a), Rgb(0xbdb556)};

const AtlasRegion& Plain() {
    return Region(AtlasSlot::TrimWhite);
}

void Require(bool ok, const std::string& what) {
    if (!ok)
        throw std::invalid_argument(what);
}

/// The land on the street grid: cell (i, k) lies between street lines i and i + 1 along x and
/// k and k + 1 along z; the city covers cells 0 to n - 1 both ways.
class Land {
public:
    explicit Land(const OutskirtsLayout& l) : l_(l), b_(2) {}

    std::shared_ptr<Mesh> Build() {
        int reach = int(std::ceil(l_.extent / l_.block)) + l_.cityBlocks;
        for (int i = -reach; i < reach; ++i)
            for (int k = -reach; k < reach; ++k)
                if (!InCity(i) || !InCity(k))
                    Cell(i, k);
        for (int m = 0; m <= l_.cityBlocks; ++m) {
            Road(m, true);
            Road(m, false);
        }
        return b_.Build("outskirts");
    }

private:
    float Line(int m) const { return (float(m) - float(l_.cityBlocks) / 2) * l_.block; }
    bool InCity(int i) const { return i >= 0 && i < l_.cityBlocks; }
    /// A street line that runs on out of the city as a road.
    bool RoadLine(int m) const { return m >= 0 && m <= l_.cityBlocks; }
    /// Blocks between a cell and the city along one axis.
    int Away(int i) const { return i < 0 ? -i : std::max(0, i - l_.cityBlocks + 1); }
    int Blocks(int i, int k) const { return std::max(Away(i), Away(k)); }
    bool River(int k) const {
        int from = l_.cityBlocks + l_.riverFrom;
        return k >= from && k < from + l_.riverBlocks;
    }
    float Top() const { return l_.ground; }
    float WaterTop() const { return l_.ground - l_.riverDepth; }

    void Flat(Vec2 lo, Vec2 hi, float y, const Color& color, int subMesh) {
        lo = glm::max(lo, Vec2(-l_.extent));
        hi = glm::min(hi, Vec2(l_.extent));
        if (hi.x <= lo.x || hi.y <= lo.y)
            return;
        b_.Quad({lo.x, y, lo.y}, {hi.x - lo.x, 0, 0}, {0, 0, hi.y - lo.y}, Plain(), color, subMesh);
    }

    /// Far out, where no road runs and no hedge is drawn, a field of two blocks by two is one
    /// face: the haze hides the difference and the rasteriser has fewer faces to set up.
    bool InWholeField(int i, int k) const {
        int fi = i - ((i % 2) + 2) % 2, fk = k - ((k % 2) + 2) % 2;
        for (int d = 0; d <= 2; ++d)
            if (RoadLine(fi + d) || RoadLine(fk + d))
                return false;
        int nearest = std::max(std::min(Away(fi), Away(fi + 1)), std::min(Away(fk), Away(fk + 1)));
        return !River(fk) && !River(fk + 1) && nearest > kHedgeReach;
    }

    void WholeField(int i, int k) {
        if (((i % 2) + 2) % 2 != 0 || ((k % 2) + 2) % 2 != 0)
            return;
        Flat({Line(i), Line(k)}, {Line(i + 2), Line(k + 2)}, Top(), Crop(i, k), kLand);
    }

    void Cell(int i, int k) {
        if (InWholeField(i, k)) {
            WholeField(i, k);
            return;
        }
        float half = l_.road / 2;
        // Each side that lies on a street line carries a road (the city's ring or one leading
        // out of it), and the land stops at its edge.
        Vec2 lo(Line(i) + (RoadLine(i) ? half : 0), Line(k) + (RoadLine(k) ? half : 0));
        Vec2 hi(Line(i + 1) - (RoadLine(i + 1) ? half : 0),
                Line(k + 1) - (RoadLine(k + 1) ? half : 0));
        if (River(k)) {
            RiverCell(i, k);
            return;
        }
        int away = Blocks(i, k);
        bool park = away <= l_.parkBlocks;
        Flat(lo, hi, Top(), park ? kGrass : Crop(i, k), kLand);
        // The camera looks over the park on the city's near side (-z): trees there would
        // stand in front of the streets.
        if (park && k >= 0)
            Trees(i, k, lo, hi);
        else if (away <= kHedgeReach)
            Hedges(i, k, lo, hi);
    }

    /// Fields are two blocks by two, each with its own crop and a little variation per block.
    Color Crop(int i, int k) const {
        int fi = int(std::floor(float(i) / 2)), fk = int(std::floor(float(k) / 2));
        const Color& crop = kCrops[int(Hash(fi, fk, l_.seed) * std::size(kCrops))];
        return paint::Mix(crop, Color::Black(), Hash(i, k, l_.seed + 1) * 0.08f);
    }

    /// A hedge along each side of a block where a field ends and no road runs.
    void Hedges(int i, int k, Vec2 lo, Vec2 hi) {
        float y = Top() + kHedgeHeight / 2;
        Vec3 size(hi.x - lo.x, kHedgeHeight, kHedgeWidth);
        if (k % 2 == 0 && !RoadLine(k) && !River(k - 1))
            b_.Box({(lo.x + hi.x) / 2, y, lo.y + kHedgeWidth / 2}, size, Plain(), kHedge,
                   kHedgeFaces);
        if (i % 2 == 0 && !RoadLine(i))
            b_.Box({lo.x + kHedgeWidth / 2, y, (lo.y + hi.y) / 2},
                   {kHedgeWidth, kHedgeHeight, hi.y - lo.y}, Plain(), kHedge, kHedgeFaces);
    }

    void Trees(int i, int k, Vec2 lo, Vec2 hi) {
        constexpr float kMargin = 1.3f;
        for (int t = 0; t < l_.treesPerBlock; ++t) {
            uint32_t salt = l_.seed * 31u + uint32_t(t) * 7u;
            Vec2 at(lo.x + kMargin + Hash(i, k, salt) * (hi.x - lo.x - 2 * kMargin),
                    lo.y + kMargin + Hash(i, k, salt + 3) * (hi.y - lo.y - 2 * kMargin));
            float scale = 0.8f + Hash(i, k, salt + 5) * 0.5f;
            const Color& crown = kCrowns[int(Hash(i, k, salt + 9) * std::size(kCrowns))];
            Vec3 base(at.x, Top(), at.y);
            b_.Box(base + Vec3(0, 0.45f * scale, 0), Vec3(0.22f, 0.9f, 0.22f) * scale, Plain(),
                   kTrunk, kSideFaces);
            Cone(b_, base + Vec3(0, 0.6f * scale, 0), 1.0f * scale, 1.7f * scale, kTreeSides,
                 Plain(), crown);
            Cone(b_, base + Vec3(0, 1.4f * scale, 0), 0.72f * scale, 1.4f * scale, kTreeSides,
                 Plain(), crown);
        }
    }

    /// Water a river's depth below the land, with earth banks where the land meets it.
    void RiverCell(int i, int k) {
        Vec2 lo(Line(i), Line(k)), hi(Line(i + 1), Line(k + 1));
        Flat(lo, hi, WaterTop(), kWaterColor, kWater);
        if (std::abs(lo.x) > l_.extent || std::abs(hi.x) > l_.extent)
            return;
        float depth = l_.riverDepth;
        if (!River(k - 1))
            b_.Quad({hi.x, WaterTop(), lo.y}, {lo.x - hi.x, 0, 0}, {0, depth, 0}, Plain(), kBank);
        if (!River(k + 1))
            b_.Quad({lo.x, WaterTop(), hi.y}, {hi.x - lo.x, 0, 0}, {0, depth, 0}, Plain(), kBank);
    }

    /// Street line m run on out of the city to the land's edge on both sides, as a road along
    /// x (`alongX`) or along z; over the river it is a bridge.
    void Road(int m, bool alongX) {
        float c = Line(m), half = l_.road / 2;
        float cityEdge = -Line(0) + half;
        float y = Top() + l_.roadRise;
        for (float sense : {-1.0f, 1.0f}) {
            float from = sense * cityEdge, to = sense * l_.extent;
            Vec2 lo(std::min(from, to), c - half), hi(std::max(from, to), c + half);
            if (!alongX) {
                std::swap(lo.x, lo.y);
                std::swap(hi.x, hi.y);
            }
            Flat(lo, hi, y, kRoad, kLand);
            if (!alongX)
                Bridge(lo, hi, y);
        }
    }

    /// The sides of a road's deck where it crosses the river.
    void Bridge(Vec2 lo, Vec2 hi, float y) {
        int from = l_.cityBlocks + l_.riverFrom;
        float z0 = std::max(lo.y, Line(from)), z1 = std::min(hi.y, Line(from + l_.riverBlocks));
        if (z1 <= z0)
            return;
        b_.Box({(lo.x + hi.x) / 2, y - kDeckDepth / 2, (z0 + z1) / 2},
               {hi.x - lo.x, kDeckDepth, z1 - z0}, Plain(), kRoad,
               kFaceLeft | kFaceRight | kFaceBottom);
    }

    const OutskirtsLayout& l_;
    MeshBuilder b_;
};

} // namespace

std::shared_ptr<Mesh> MakeOutskirts(const OutskirtsLayout& l) {
    Require(l.cityBlocks >= 1 && l.cityBlocks <= 50, "the outskirts' city must be 1 to 50 blocks");
    Require(l.block > 0 && l.road > 0 && l.road < l.block,
            "the outskirts' blocks must be wider than their roads, and both above 0");
    Require(l.parkBlocks >= 0 && l.riverFrom > l.parkBlocks && l.riverBlocks >= 1,
            "the outskirts' river must lie beyond the park and be a block wide or more");
    Require(l.riverDepth > 0 && l.roadRise >= 0 && l.treesPerBlock >= 0 && l.treesPerBlock <= 20,
            "the outskirts' river needs a depth, roads a rise of 0 or more, and 0 to 20 trees a "
            "block");
    float reached = (float(l.cityBlocks) / 2 + float(l.riverFrom + l.riverBlocks)) * l.block;
    Require(l.extent > reached && l.extent <= 2000,
            "the outskirts must reach past the river, and at most 2000 from the city");
    return Land(l).Build();
}

} // namespace sm
