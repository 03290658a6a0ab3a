#include "content/Fracture.h"

#include "content/Facade.h"
#include "content/MeshBuilder.h"
#include "engine/core/Random.h"

#include <glm/gtc/matrix_transform.hpp>
#include <voro++.hh>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace sm {

namespace {

using DVec3 = glm::dvec3;
using Polygon3 = std::vector<DVec3>;

/// Points this close to a plane count as on it: both sides keep them and no cut is made there.
constexpr double kOnPlane = 1e-7;

struct Cell {
    std::vector<DVec3> vertices; ///< in the storey's frame
    std::vector<std::vector<int>> faces;
    std::vector<bool> outer; ///< per face: lies on the storey box's boundary
    double volume = 0;
    DVec3 centroid{0};
};

// ---- seeds and cells ---------------------------------------------------------------------------

std::vector<Vec3> DrawSeeds(const Vec3& size, int count, Random& random) {
    Vec3 h = size * 0.5f;
    const float margin = 0.02f;
    auto inside = [&](const Vec3& p) {
        return glm::clamp(p, Vec3(-h.x + margin, margin, -h.z + margin),
                          Vec3(h.x - margin, size.y - margin, h.z - margin));
    };
    auto uniform = [&] {
        return Vec3(random.Range(-h.x, h.x), random.Range(0.0f, size.y), random.Range(-h.z, h.z));
    };
    // About a third of the seeds gather round a few points, where the storey breaks finer;
    // a least distance between seeds keeps slivers out.
    const Vec3 clusters[3] = {uniform(), uniform(), uniform()};
    float spacing = std::cbrt(size.x * size.y * size.z / float(count));
    float least = 0.45f * spacing;
    std::vector<Vec3> seeds;
    int misses = 0;
    while (int(seeds.size()) < count) {
        Vec3 p = random.Range(0, 100) < 35
                     ? clusters[random.Range(0, 3)] + random.InsideUnitSphere() * spacing
                     : uniform();
        p = inside(p);
        bool free = std::all_of(seeds.begin(), seeds.end(),
                                [&](const Vec3& s) { return glm::distance(s, p) >= least; });
        if (free) {
            seeds.push_back(p);
            misses = 0;
        } else if (++misses > 64) {
            least *= 0.9f;
            misses = 0;
        }
    }
    return seeds;
}

/// Moves coordinates that lie on the box's walls exactly onto them, so that faces on a wall
/// are exactly planar there and cut points shared by two faces come out equal.
void SnapToWalls(DVec3& p, const Vec3& size) {
    const double walls[3][2] = {{-0.5 * double(size.x), 0.5 * double(size.x)},
                                {0.0, double(size.y)},
                                {-0.5 * double(size.z), 0.5 * double(size.z)}};
    for (int axis = 0; axis < 3; ++axis)
        for (double w : walls[axis])
            if (std::abs(p[axis] - w) < 1e-6)
                p[axis] = w;
}

std::vector<Cell> VoronoiCells(const Vec3& size, const std::vector<Vec3>& seeds) {
    Vec3 h = size * 0.5f;
    auto blocks = [](float side) { return std::clamp(int(side / 1.5f), 1, 16); };
    voro::container container(-h.x, h.x, 0, size.y, -h.z, h.z, blocks(size.x), blocks(size.y),
                              blocks(size.z), false, false, false, 8);
    for (size_t i = 0; i < seeds.size(); ++i)
        container.put(int(i), seeds[i].x, seeds[i].y, seeds[i].z);

    std::vector<Cell> cells(seeds.size());
    std::vector<bool> made(seeds.size(), false);
    voro::c_loop_all loop(container);
    voro::voronoicell_neighbor vc;
    std::vector<double> positions;
    std::vector<int> faceVertices, neighbours;
    if (loop.start())
        do {
            if (!container.compute_cell(vc, loop))
                continue;
            auto id = size_t(loop.pid());
            double x, y, z;
            loop.pos(x, y, z);
            Cell& cell = cells[id];
            vc.vertices(x, y, z, positions);
            for (size_t i = 0; i + 2 < positions.size(); i += 3) {
                DVec3 p(positions[i], positions[i + 1], positions[i + 2]);
                SnapToWalls(p, size);
                cell.vertices.push_back(p);
            }
            vc.face_vertices(faceVertices);
            vc.neighbors(neighbours);
            for (size_t i = 0, f = 0; i < faceVertices.size();
                 i += size_t(faceVertices[i]) + 1, ++f) {
                auto n = size_t(faceVertices[i]);
                cell.faces.emplace_back(faceVertices.begin() + long(i) + 1,
                                        faceVertices.begin() + long(i + n) + 1);
                cell.outer.push_back(neighbours[f] < 0); // walls have negative ids
            }
            double cx, cy, cz;
            vc.centroid(cx, cy, cz);
            cell.centroid = DVec3(x + cx, y + cy, z + cz);
            cell.volume = vc.volume();
            made[id] = true;
        } while (loop.inc());
    if (std::find(made.begin(), made.end(), false) != made.end())
        throw std::runtime_error("fracture: a seed got no Voronoi cell");
    return cells;
}

// ---- polygons ----------------------------------------------------------------------------------

DVec3 Normal(const Polygon3& poly) {
    DVec3 n(0);
    for (size_t i = 0; i < poly.size(); ++i) {
        const DVec3& a = poly[i];
        const DVec3& b = poly[(i + 1) % poly.size()];
        n += DVec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return n;
}

DVec3 Average(const Polygon3& poly) {
    DVec3 sum(0);
    for (const DVec3& p : poly)
        sum += p;
    return sum / double(poly.size());
}

/// The point where edge a-b crosses the plane, placed exactly on it.
DVec3 Crossing(const DVec3& a, const DVec3& b, int axis, double value) {
    double t = (value - a[axis]) / (b[axis] - a[axis]);
    DVec3 p = a + (b - a) * t;
    p[axis] = value;
    return p;
}

/// Keeps the part of a convex polygon on one side of an axis-aligned plane (below it when
/// `below`), points on the plane included.
Polygon3 Clip(const Polygon3& poly, int axis, double value, bool below) {
    auto side = [&](const DVec3& p) {
        double d = (p[axis] - value) * (below ? 1.0 : -1.0);
        return d > kOnPlane ? 1 : (d < -kOnPlane ? -1 : 0); // 1 = the side cut away
    };
    Polygon3 out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const DVec3& a = poly[i];
        const DVec3& b = poly[(i + 1) % poly.size()];
        int sa = side(a), sb = side(b);
        if (sa <= 0)
            out.push_back(a);
        if (sa * sb < 0)
            out.push_back(Crossing(a, b, axis, value));
    }
    return out;
}

bool HasStraightCorner(const Polygon3& poly) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const DVec3& prev = poly[(i + poly.size() - 1) % poly.size()];
        const DVec3& next = poly[(i + 1) % poly.size()];
        if (glm::length(glm::cross(poly[i] - prev, next - poly[i])) < 1e-10)
            return true;
    }
    return false;
}

// ---- the best box ------------------------------------------------------------------------------

struct BoxFit {
    glm::dmat3 axes{1.0};
    DVec3 lo{0}, hi{0};
    double Volume() const { return (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z); }
};

BoxFit Measure(const std::vector<DVec3>& points, const glm::dmat3& axes) {
    BoxFit fit{axes, DVec3(std::numeric_limits<double>::max()),
               DVec3(std::numeric_limits<double>::lowest())};
    glm::dmat3 toBox = glm::transpose(axes);
    for (const DVec3& p : points) {
        DVec3 q = toBox * p;
        fit.lo = glm::min(fit.lo, q);
        fit.hi = glm::max(fit.hi, q);
    }
    return fit;
}

/// Turns the box a little at a time about its own axes while that makes it smaller, in ever
/// finer steps: the best box need not lie flat on a face of the cell.
BoxFit Refine(const std::vector<DVec3>& points, BoxFit fit) {
    for (double step = 0.2; step > 2e-3;) {
        bool smaller = false;
        for (int axis = 0; axis < 3; ++axis)
            for (double angle : {step, -step}) {
                DVec3 about(0);
                about[axis] = 1;
                glm::dmat3 turn(glm::rotate(glm::dmat4(1.0), angle, about));
                BoxFit turned = Measure(points, fit.axes * turn);
                if (turned.Volume() < fit.Volume() * (1 - 1e-9)) {
                    fit = turned;
                    smaller = true;
                }
            }
        if (!smaller)
            step *= 0.5;
    }
    return fit;
}

/// The smallest box found by turning a few starting boxes into better fits: the best of
/// those lying flat on a face of the cell with a side along the shadow of one of its edges
/// there, and boxes at fixed spread-out turns, since the best box need not lie on a face.
/// The axis-aligned box wins unless the best is clearly smaller: a cell cut from the
/// storey's corner is often a box already.
BoxFit FitBox(const Cell& cell, const std::vector<DVec3>& normals) {
    std::vector<DVec3> edges;
    for (const std::vector<int>& face : cell.faces)
        for (size_t i = 0; i < face.size(); ++i) {
            int a = face[i], b = face[(i + 1) % face.size()];
            if (a < b) // each edge once, as two faces share it
                edges.push_back(cell.vertices[size_t(b)] - cell.vertices[size_t(a)]);
        }
    std::vector<BoxFit> starts;
    for (const DVec3& n : normals)
        for (DVec3 e : edges) {
            e -= n * glm::dot(e, n);
            if (glm::length(e) < 1e-6)
                continue;
            e = glm::normalize(e);
            starts.push_back(Measure(cell.vertices, glm::dmat3(e, n, glm::cross(e, n))));
        }
    std::sort(starts.begin(), starts.end(),
              [](const BoxFit& a, const BoxFit& b) { return a.Volume() < b.Volume(); });
    starts.resize(std::min<size_t>(starts.size(), 3));
    Random turns(0x5eed); // the same turns for every cell, so pieces stay repeatable
    for (int i = 0; i < 8; ++i)
        starts.push_back(Measure(cell.vertices, glm::dmat3(glm::mat3_cast(turns.Rotation()))));

    BoxFit aligned = Measure(cell.vertices, glm::dmat3(1.0));
    BoxFit best = aligned;
    for (const BoxFit& start : starts) {
        BoxFit fit = Refine(cell.vertices, start);
        if (fit.Volume() < best.Volume())
            best = fit;
    }
    return best.Volume() < aligned.Volume() * 0.97 ? best : aligned;
}

// ---- one piece ---------------------------------------------------------------------------------

class PieceBuilder {
public:
    PieceBuilder(const Cell& cell, const FacadeMap& map, Color rubble)
        : cell_(cell), map_(map), rubble_(rubble), builder_(2) {
        for (const std::vector<int>& face : cell.faces) {
            Polygon3 poly = Corners(face);
            DVec3 n = glm::normalize(Normal(poly));
            if (glm::dot(n, Average(poly) - cell.centroid) < 0)
                n = -n;
            normals_.push_back(n);
        }
        fit_ = FitBox(cell, normals_);
    }

    Fragment Build(const std::string& name) {
        CutEdges();
        for (size_t f = 0; f < cell_.faces.size(); ++f)
            AddFace(f);
        Fragment piece;
        piece.position = Vec3(cell_.centroid);
        piece.rotation = glm::normalize(glm::quat_cast(glm::mat3(fit_.axes)));
        piece.mesh = builder_.Build(name);
        piece.boxCenter =
            Vec3((fit_.lo + fit_.hi) * 0.5 - glm::transpose(fit_.axes) * cell_.centroid);
        piece.boxSize = Vec3(fit_.hi - fit_.lo);
        piece.volume = float(cell_.volume);
        return piece;
    }

private:
    using EdgeKey = std::pair<int, int>;

    Polygon3 Corners(const std::vector<int>& face) const {
        Polygon3 poly;
        for (int v : face)
            poly.push_back(cell_.vertices[size_t(v)]);
        return poly;
    }

    std::optional<Wall> WallOf(size_t face) const {
        return cell_.outer[face] ? FacadeMap::WallFacing(Vec3(normals_[face])) : std::nullopt;
    }

    /// Every edge of a wall face that crosses one of that wall's cut planes gets the crossing
    /// as an extra point, which both faces along the edge then share: no T-junctions.
    void CutEdges() {
        for (size_t f = 0; f < cell_.faces.size(); ++f) {
            std::optional<Wall> wall = WallOf(f);
            if (!wall)
                continue;
            const std::vector<int>& face = cell_.faces[f];
            for (size_t i = 0; i < face.size(); ++i) {
                int a = face[i], b = face[(i + 1) % face.size()];
                EdgeKey key{std::min(a, b), std::max(a, b)};
                const DVec3& p = cell_.vertices[size_t(key.first)];
                const DVec3& q = cell_.vertices[size_t(key.second)];
                for (const CutPlane& cut : map_.Cuts(*wall)) {
                    double dp = p[cut.axis] - cut.value, dq = q[cut.axis] - cut.value;
                    if (!((dp < -kOnPlane && dq > kOnPlane) || (dp > kOnPlane && dq < -kOnPlane)))
                        continue;
                    DVec3 x = Crossing(p, q, cut.axis, cut.value);
                    std::vector<DVec3>& points = edgePoints_[key];
                    bool known = std::any_of(points.begin(), points.end(), [&](const DVec3& o) {
                        return glm::distance(o, x) < 1e-9;
                    });
                    if (!known)
                        points.push_back(x);
                }
            }
        }
        for (auto& [key, points] : edgePoints_) {
            const DVec3& from = cell_.vertices[size_t(key.first)];
            std::sort(points.begin(), points.end(), [&](const DVec3& a, const DVec3& b) {
                return glm::distance(from, a) < glm::distance(from, b);
            });
        }
    }

    /// The face's corners with the cut points of its edges inserted, in order.
    Polygon3 Refined(const std::vector<int>& face) const {
        Polygon3 poly;
        for (size_t i = 0; i < face.size(); ++i) {
            int a = face[i], b = face[(i + 1) % face.size()];
            poly.push_back(cell_.vertices[size_t(a)]);
            auto it = edgePoints_.find({std::min(a, b), std::max(a, b)});
            if (it == edgePoints_.end())
                continue;
            if (a < b)
                poly.insert(poly.end(), it->second.begin(), it->second.end());
            else
                poly.insert(poly.end(), it->second.rbegin(), it->second.rend());
        }
        return poly;
    }

    void AddFace(size_t f) {
        Polygon3 poly = Refined(cell_.faces[f]);
        const DVec3& n = normals_[f];
        if (std::optional<Wall> wall = WallOf(f)) {
            AddWallFace(poly, *wall, n);
        } else if (cell_.outer[f]) {
            Emit(poly, n, 0, [&](const Vec3& p) {
                return std::pair{map_.SlabUv(p), map_.SlabColor(p.y)};
            });
        } else {
            Emit(poly, n, 1, [&](const Vec3& p) { return std::pair{RubbleUv(p, n), rubble_}; });
        }
    }

    /// A face on a wall, split into the bays and shade rows it crosses.
    void AddWallFace(const Polygon3& poly, Wall wall, const DVec3& n) {
        int axis = FacadeMap::AlongAxis(wall);
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (const DVec3& p : poly) {
            lo = std::min(lo, p[axis]);
            hi = std::max(hi, p[axis]);
        }
        double shade = map_.ShadeHeight();
        for (int bay = 0; bay < map_.Bays(wall); ++bay) {
            double e0 = map_.BayEdge(wall, bay), e1 = map_.BayEdge(wall, bay + 1);
            double b0 = std::min(e0, e1), b1 = std::max(e0, e1);
            if (b1 < lo + kOnPlane || b0 > hi - kOnPlane)
                continue;
            Polygon3 inBay = Clip(Clip(poly, axis, b0, false), axis, b1, true);
            for (bool lower : {true, false}) {
                Polygon3 part = Clip(inBay, 1, shade, lower);
                if (part.size() < 3 || glm::length(Normal(part)) < 1e-12)
                    continue;
                Emit(part, n, 0, [&](const Vec3& p) {
                    return std::pair{map_.Uv(wall, bay, p), map_.WallColor(p.y)};
                });
            }
        }
    }

    /// Broken faces: the rubble region laid over the storey across the face's main plane.
    Vec2 RubbleUv(const Vec3& p, const DVec3& n) const {
        const Vec3& size = map_.Size();
        float scale = 1.0f / std::max({size.x, size.y, size.z});
        Vec3 q = (p + Vec3(size.x * 0.5f, 0, size.z * 0.5f)) * scale;
        DVec3 a = glm::abs(n);
        Vec2 uv = a.x >= a.y && a.x >= a.z ? Vec2(q.z, q.y)
                  : a.y >= a.z             ? Vec2(q.x, q.z)
                                           : Vec2(q.x, q.y);
        return Region(AtlasSlot::Rubble).Uv(uv);
    }

    /// Adds one convex polygon in the piece's frame; `attributes` gives UV and colour for a
    /// point of the storey's frame.
    template <class Attributes>
    void Emit(const Polygon3& poly, const DVec3& n, int subMesh, Attributes attributes) {
        glm::dmat3 toPiece = glm::transpose(fit_.axes);
        auto vertex = [&](const DVec3& p) {
            auto [uv, color] = attributes(Vec3(p));
            return MeshVertex{Vec3(toPiece * (p - cell_.centroid)), uv, color};
        };
        std::vector<MeshVertex> corners;
        for (const DVec3& p : poly)
            corners.push_back(vertex(p));
        Vec3 outward(toPiece * n);
        if (HasStraightCorner(poly))
            builder_.PolygonAround(corners, vertex(Average(poly)), outward, subMesh);
        else
            builder_.Polygon(corners, outward, subMesh);
    }

    const Cell& cell_;
    const FacadeMap& map_;
    Color rubble_;
    MeshBuilder builder_;
    std::vector<DVec3> normals_;
    BoxFit fit_;
    std::map<EdgeKey, std::vector<DVec3>> edgePoints_;
};

} // namespace

namespace {
std::vector<Fragment> Cut(const StoreySpec& spec, int pieces, uint32_t seed, int fewest) {
    if (pieces < fewest || pieces > kMaxPieces)
        throw std::invalid_argument("a storey breaks into " + std::to_string(fewest) + " to " +
                                    std::to_string(kMaxPieces) + " pieces, not " +
                                    std::to_string(pieces));
    CheckStoreySpec(spec);
    Random random(seed);
    std::vector<Cell> cells = VoronoiCells(spec.size, DrawSeeds(spec.size, pieces, random));
    FacadeMap map(spec);
    std::vector<Fragment> fragments;
    fragments.reserve(cells.size());
    std::string name = std::string(StoreyStyleName(spec.style)) + " piece ";
    for (size_t i = 0; i < cells.size(); ++i) {
        // Rubble a little lighter or darker piece by piece, so a heap does not read as one lump.
        Color rubble = Color{0.88f, 0.86f, 0.83f} * random.Range(0.8f, 1.0f);
        rubble.a = 1;
        fragments.push_back(PieceBuilder(cells[i], map, rubble).Build(name + std::to_string(i)));
    }
    return fragments;
}

} // namespace

std::vector<Fragment> FractureStorey(const StoreySpec& spec, int pieces, uint32_t seed) {
    return Cut(spec, pieces, seed, kMinPieces);
}

std::vector<Fragment> FractureStoreyCoarse(const StoreySpec& spec, int pieces, uint32_t seed) {
    return Cut(spec, pieces, seed, kFewestPieces);
}

} // namespace sm
