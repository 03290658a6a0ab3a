/*
 * Tests the particle emitter from its settings to the pixels drawn. Play starts the clock, and
 * each Update takes a time step, the emitter's matrix and a random source, emits what has come due
 * and moves the particles already there; Emit makes particles at once, without Play. BuildMesh
 * then turns the live particles into quads for one camera and must run before GetMesh or Item is
 * read for that view. Chance comes from the Random passed in, here with a fixed seed, so results
 * repeat. The first tests read particles directly, the later ones the mesh, and the last ones a
 * headless picture.
 */
#include "Headless.h"

#include "engine/render/Particles.h"

namespace sm::test {
namespace {

// The identity matrix: an emitter at the origin, unturned, so that a particle's position and
// velocity can be checked without converting them.
const Mat4 kHere(1);

// A one-shot effect with a single burst at time 0 and no steady rate, so the particle count is
// known exactly. Tests that need more change the returned settings before making an emitter.
ParticleSettings Burst(int count, float lifetime) {
    ParticleSettings s;
    s.rateOverTime = 0;
    s.bursts = {{0, count}};
    s.startLifetime = lifetime;
    s.duration = 1;
    return s;
}

TEST(ParticleEmitter, BurstEmitsItsCountAndDiesAfterItsLifetime) {
    ParticleEmitter emitter(Burst(25, 0.5f));
    Random random(3);
    EXPECT_FALSE(emitter.IsPlaying());
    emitter.Play();
    emitter.Update(0.02f, kHere, random);
    EXPECT_EQ(emitter.ParticleCount(), 25u);
    EXPECT_TRUE(emitter.IsPlaying());
    emitter.Update(0.45f, kHere, random);
    EXPECT_EQ(emitter.ParticleCount(), 25u);
    // The particles were born in the first step and have now aged 0.45 + 0.1 = 0.55 s.
    emitter.Update(0.1f, kHere, random); // past 0.5 s of life
    EXPECT_EQ(emitter.ParticleCount(), 0u);
    emitter.Update(0.5f, kHere, random); // past the cycle: a one-shot is over
    EXPECT_FALSE(emitter.IsPlaying());
    EXPECT_FALSE(emitter.IsEmitting());
    // The steps add up to 1.07 s, but the clock of a one-shot stops at its duration of 1 s.
    EXPECT_FLOAT_EQ(emitter.Time(), 1.0f);
}

TEST(ParticleEmitter, RateAndRepeatedBurstsOverLoopingCycles) {
    // A life of 100 s outlasts the test, so the live count equals the number emitted; the raised
    // maximum below keeps the cap from interfering.
    ParticleSettings s = Burst(10, 100);
    s.bursts = {{0.25f, 10, 2, 0.1f}}; // at 0.25 s and 0.35 s of each cycle
    s.rateOverTime = 20;
    s.looping = true;
    s.maxParticles = 10000;
    ParticleEmitter emitter(s);
    Random random(3);
    emitter.Play();
    for (int i = 0; i < 125; ++i) // 2.5 s in 20 ms steps
        emitter.Update(0.02f, kHere, random);
    // The rate gives 2.5 s * 20 = 50. The bursts give 2 * 10 in each cycle, and the third cycle,
    // cut off at 0.5 s, is already past both of its bursts, so 60 more. The margin of 1 allows for
    // rounding in the rate's running total.
    EXPECT_NEAR(float(emitter.ParticleCount()), 2.5f * 20 + 3 * 20, 1.0f);
    // A looping effect reports the time within its cycle: 2.5 s is half way through the third.
    EXPECT_NEAR(emitter.Time(), 0.5f, 1e-3f);
    emitter.Stop();
    size_t before = emitter.ParticleCount();
    emitter.Update(1.0f, kHere, random);
    EXPECT_EQ(emitter.ParticleCount(), before);
    EXPECT_TRUE(emitter.IsPlaying()); // stopped, but particles still show
    // With true the live particles are removed as well, so nothing is left to play.
    emitter.Stop(true);
    EXPECT_FALSE(emitter.IsPlaying());
}

TEST(ParticleEmitter, MaxParticlesCapsEmission) {
    ParticleSettings s = Burst(500, 1);
    // The burst asks for 500 at once, so the cap has to hold within a single step, not just
    // between steps.
    s.maxParticles = 40;
    ParticleEmitter emitter(s);
    Random random(1);
    emitter.Play();
    emitter.Update(0.01f, kHere, random);
    EXPECT_EQ(emitter.ParticleCount(), 40u);
}

TEST(ParticleEmitter, GravityAndDragMoveParticles) {
    ParticleSettings s = Burst(1, 10);
    s.startSpeed = 0;
    s.gravityModifier = 1;
    s.shape.radius = 0;
    ParticleEmitter emitter(s);
    Random random(1);
    emitter.Play();
    // This short step only brings the particle into being. Its gravity must not count here: 0.001
    // s of it would add 0.0098 to the speed, more than the margin of 0.001 below.
    emitter.Update(0.001f, kHere, random);
    for (int i = 0; i < 100; ++i)
        emitter.Update(0.01f, kHere, random);
    const Particle& p = emitter.Particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // Stepping by 10 ms does not give the exact parabola. Adding the speed before moving, for
    // instance, falls 4.954 instead of 4.905, which is why the margin is 0.06.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.06f);

    s.drag = 2;
    ParticleEmitter dragged(s);
    dragged.Play();
    dragged.Update(0.001f, kHere, random);
    // Three seconds at a drag of 2 leave about e^-6, or 0.25%, of the initial difference from the
    // terminal speed.
    for (int i = 0; i < 300; ++i)
        dragged.Update(0.01f, kHere, random);
    // Near the terminal speed g / drag (a little under it, for 10 ms steps).
    EXPECT_NEAR(dragged.Particles()[0].velocity.y, -9.81f / 2, 0.15f);
}

TEST(ParticleEmitter, ShapesPlaceAndAimParticles) {
    struct Case {
        const char* name;
        EmitterShape shape;
        bool (*ok)(const Particle&);
    };
    EmitterShape sphere{EmitterShapeType::Sphere, 2};
    EmitterShape shell{EmitterShapeType::Sphere, 2};
    shell.fromShell = true;
    EmitterShape cone{EmitterShapeType::Cone, 0.5f, 30};
    EmitterShape box{EmitterShapeType::Box};
    box.boxSize = {4, 1, 2};
    const Case cases[] = {
        {"sphere", sphere,
         [](const Particle& p) {
             // Inside the radius and flying away from the centre, or at least not towards it; the
             // small negative limit is for rounding.
             return glm::length(p.position) <= 2.001f && glm::dot(p.velocity, p.position) >= -1e-4f;
         }},
        {"shell", shell,
         [](const Particle& p) { return std::abs(glm::length(p.position) - 2) < 1e-3f; }},
        {"cone", cone,
         [](const Particle& p) {
             // The cone opens along +z, so the z of the unit velocity is the cosine of the angle
             // to its axis. Particles start on a flat disc at z = 0.
             float angle = std::acos(glm::normalize(p.velocity).z) * math::kRad2Deg;
             return p.position.z == 0 && glm::length(Vec2(p.position)) <= 0.501f && angle <= 30.01f;
         }},
        {"box", box,
         [](const Particle& p) {
             // boxSize holds whole sides, so the limits are half of {4, 1, 2}. The particles leave
             // along +z wherever they start.
             return std::abs(p.position.x) <= 2 && std::abs(p.position.y) <= 0.5f &&
                    std::abs(p.position.z) <= 1 && glm::normalize(p.velocity).z > 0.999f;
         }},
    };
    for (const Case& c : cases) {
        ParticleSettings s = Burst(200, 10);
        s.shape = c.shape;
        ParticleEmitter emitter(s);
        Random random(9);
        emitter.Emit(200, kHere, random);
        // Counted and checked once per shape, so a broken shape gives one failure with its name
        // instead of up to 200.
        int bad = 0;
        for (const Particle& p : emitter.Particles())
            bad += !c.ok(p);
        EXPECT_EQ(bad, 0) << c.name;
    }
}

TEST(ParticleEmitter, WorldSpaceStaysBehindAndLocalSpaceFollowsTheEmitter) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        ParticleSettings s = Burst(1, 10);
        // With no speed and no radius the particle's place depends on the emitter's matrix alone.
        s.startSpeed = 0;
        s.shape.radius = 0;
        s.space = space;
        ParticleEmitter emitter(s);
        Random random(2);
        Mat4 start = math::TRS({1, 2, 3}, math::Identity(), Vec3(1));
        Mat4 moved = math::TRS({6, 2, 3}, math::Identity(), Vec3(1));
        emitter.Play();
        // The particle is born here, with the emitter at x = 1. The next step moves the emitter to
        // x = 6, and only a local-space particle may go with it.
        emitter.Update(0.01f, start, random);
        emitter.Update(0.01f, moved, random);
        CameraView camera;
        emitter.BuildMesh(camera, moved);
        // The mesh holds a single quad centred on its particle, so the centre of the bounds is
        // where the particle is drawn.
        Bounds drawn = emitter.GetMesh()->GetBounds();
        Vec3 expected = space == SimulationSpace::World ? Vec3(1, 2, 3) : Vec3(6, 2, 3);
        EXPECT_NEAR(glm::distance(drawn.center, expected), 0, 1e-4f);
    }
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    ParticleSettings s = Burst(50, 2);
    s.startSpeed = {1, 5};
    s.startSize = {0.1f, 1};
    s.startColor = ColorRange(Color(1, 0, 0), Color(0, 0, 1));
    // Each run makes its own emitter and its own Random from the same seed, so nothing can carry
    // over from the first to the second. The particles are copied out because the emitter ends
    // with the run.
    auto run = [&] {
        ParticleEmitter emitter(s);
        Random random(42);
        emitter.Play();
        for (int i = 0; i < 10; ++i)
            emitter.Update(0.05f, kHere, random);
        return std::vector<Particle>(emitter.Particles().begin(), emitter.Particles().end());
    };
    std::vector<Particle> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without a margin: the same draws in the same order must give the same
        // bits.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].color, b[i].color);
    }
}

TEST(ParticleEmitter, StartValuesSpreadOverTheirRanges) {
    ParticleSettings s = Burst(400, 10);
    s.startLifetime = {1, 2};
    s.startSpeed = {2, 4};
    s.startSize = {0.5f, 1};
    s.startRotation = {0, 90};
    s.angularVelocity = {-30, 30};
    s.startColor = ColorRange(Color(1, 0, 0), Color(0, 0, 1));
    ParticleEmitter emitter(s);
    Random random(11);
    // No Update follows, so the particles still hold the values they were born with, before
    // ageing, turning or drag.
    emitter.Emit(400, kHere, random);
    struct Spread {
        const char* name;
        FloatRange range;
        float (*of)(const Particle&);
    };
    // Blue runs from 0 to 1 between the two colours and so shows how far along the range each
    // particle's colour lies.
    const Spread spreads[] = {
        {"lifetime", s.startLifetime, [](const Particle& p) { return p.lifetime; }},
        {"speed", s.startSpeed, [](const Particle& p) { return glm::length(p.velocity); }},
        {"size", s.startSize, [](const Particle& p) { return p.size; }},
        {"rotation", s.startRotation, [](const Particle& p) { return p.rotation; }},
        {"angular velocity", s.angularVelocity,
         [](const Particle& p) { return p.angularVelocity; }},
        {"colour", {0, 1}, [](const Particle& p) { return p.color.b; }},
    };
    for (const Spread& spread : spreads) {
        float lo = 1e9f, hi = -1e9f;
        for (const Particle& p : emitter.Particles()) {
            lo = std::min(lo, spread.of(p));
            hi = std::max(hi, spread.of(p));
        }
        float width = spread.range.max - spread.range.min;
        EXPECT_GE(lo, spread.range.min - 1e-4f) << spread.name;
        EXPECT_LE(hi, spread.range.max + 1e-4f) << spread.name;
        // Being inside the range is not enough, as a constant would pass. For speeds of 2 to 4 the
        // 400 draws must cover more than 1.8 of the 2.
        EXPECT_GT(hi - lo, 0.9f * width) << spread.name << ": the whole range is drawn from";
    }
    for (const Particle& p : emitter.Particles())
        EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-4f) << "between the two colours";
}

TEST(ParticleEmitter, SpritesTurnWithTheirRotationAndAlphaOnesAreSortedBackToFront) {
    ParticleSettings s = Burst(50, 10);
    s.startSpeed = 0;
    s.startSize = 2;
    s.startRotation = 30;
    // Starting from 30 degrees, 120 a second for 0.5 s adds 60.
    s.angularVelocity = 120; // 90 degrees after half a second
    s.shape.type = EmitterShapeType::Box;
    s.shape.boxSize = {4, 4, 20};
    ParticleEmitter emitter(s, std::make_shared<Material>("Particle", BlendMode::Alpha));
    Random random(4);
    emitter.Emit(50, kHere, random);
    // Play was not called, so this step turns the emitted particles but adds no burst: the mesh
    // has 50 quads, not 100.
    emitter.Update(0.5f, kHere, random);
    CameraView camera; // looking along +z
    // The box reaches from z = -10 to 10, so every sprite lies in front of the camera, at a depth
    // of 10 to 30.
    camera.position = {0, 0, -20};
    emitter.BuildMesh(camera, kHere);
    const Mesh& mesh = *emitter.GetMesh();
    ASSERT_EQ(mesh.VertexCount(), 200u);
    float previousDepth = 1e9f;
    for (size_t q = 0; q < 50; ++q) {
        const Vec3* corner = &mesh.Positions()[q * 4];
        // The quad's "up" edge (first corner to second) is turned a quarter towards -x.
        Vec3 up = glm::normalize(corner[1] - corner[0]);
        EXPECT_NEAR(glm::dot(up, -camera.Right()), 1, 1e-4f) << q;
        // Corners 0 and 2 lie opposite each other, so their midpoint is the sprite's centre.
        // Blending with alpha needs the far sprites drawn first, hence depths that never grow.
        float depth = glm::dot((corner[0] + corner[2]) * 0.5f - camera.position, camera.Forward());
        EXPECT_LE(depth, previousDepth + 1e-4f) << "farthest first: " << q;
        previousDepth = depth;
    }
}

TEST(ParticleEmitter, CollisionHookBouncesParticlesAndReportsEvents) {
    ParticleSettings s = Burst(5, 10);
    s.startSpeed = 0;
    s.shape.radius = 0;
    s.gravityModifier = 1;
    s.collision.enabled = true;
    s.collision.bounce = 0.5f;
    s.collision.dampen = 0;
    ParticleEmitter emitter(s);
    Random random(4);
    int casts = 0;
    // The ground plane y = -1, as a physics ray cast would report it.
    SegmentCast ground = [&](const Vec3& from, const Vec3& to) -> std::optional<SegmentHit> {
        ++casts;
        // Only a step that crosses the plane from above counts. A particle resting below it or
        // moving up gets no hit.
        if (from.y < -1 || to.y >= -1)
            return std::nullopt;
        // The share of the step done when it meets the plane: from y = -0.9 to -1.1 it is 0.1 /
        // 0.2 = 0.5. The check above makes the divisor greater than 0.
        float t = (from.y + 1) / (from.y - to.y);
        return SegmentHit{from + (to - from) * t, {0, 1, 0}, 77};
    };
    emitter.Play();
    float lowest = 0;
    // Falling 1 m takes about 0.45 s and ends at about 4.4 m/s. Half of that speed carries the
    // particle up and back in another 0.45 s, so 0.6 s holds exactly one hit for each particle.
    for (int i = 0; i < 60; ++i) { // one fall of a metre and part of the first bounce
        emitter.Update(0.01f, kHere, random, ground);
        lowest = std::min(lowest, emitter.Particles()[0].position.y);
    }
    EXPECT_GT(casts, 0);
    EXPECT_GE(lowest, -1.0f);
    std::vector<ParticleCollisionEvent> events = emitter.TakeCollisionEvents();
    ASSERT_EQ(events.size(), 5u); // each particle hit once so far
    for (const auto& e : events) {
        EXPECT_EQ(e.collider, 77u);
        EXPECT_NEAR(e.point.y, -1, 1e-4f);
        // The event carries the speed before the bounce; afterwards it would point up.
        EXPECT_LT(e.velocity.y, -4); // fell about a metre
    }
    EXPECT_GT(emitter.Particles()[0].velocity.y, -4.0f); // bounced up, then slowed by gravity
    // Taking the events also empties the list, so no hit is handed out twice.
    EXPECT_TRUE(emitter.TakeCollisionEvents().empty());
}

TEST(ParticleEmitter, MeshHasOneCameraFacingQuadPerParticleWithLifetimeColourAndSize) {
    ParticleSettings s = Burst(3, 1);
    s.startSpeed = 0;
    s.shape.radius = 0;
    s.startSize = 2;
    s.sizeOverLifetime.keys = {{0, 1}, {1, 0}};
    s.colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}};
    ParticleEmitter emitter(s);
    Random random(5);
    emitter.Play();
    emitter.Update(0.01f, kHere, random);
    // The first step only emits, so the age is now 0.5 of a life of 1. The size factor is 0.5,
    // making sprites of 2 * 0.5 = 1 with a diagonal of sqrt(2), and green and alpha have fallen
    // half way from 1 to 0.
    emitter.Update(0.5f, kHere, random); // half way through life
    CameraView camera;
    camera.rotation = math::Euler(30, 40, 0);
    emitter.BuildMesh(camera, kHere);
    const Mesh& mesh = *emitter.GetMesh();
    ASSERT_EQ(mesh.VertexCount(), 12u);
    EXPECT_EQ(mesh.TriangleCount(), 6u);
    // Quads lie in the camera's view plane, with half the start size.
    for (size_t q = 0; q < 3; ++q) {
        Vec3 a = mesh.Positions()[q * 4], c = mesh.Positions()[q * 4 + 2];
        // The diagonal has no part along the view direction, even though this camera is turned
        // about two axes.
        EXPECT_NEAR(glm::dot(c - a, camera.Forward()), 0, 1e-5f);
        EXPECT_NEAR(glm::length(c - a), std::sqrt(2.0f), 1e-4f);
        EXPECT_NEAR(mesh.Colors()[q * 4].g, 0.5f, 1e-4f);
        EXPECT_NEAR(mesh.Colors()[q * 4].a, 0.5f, 1e-4f);
    }
}

TEST(ParticleEmitter, StretchedSpritesLieAlongTheirMotionAsTheCameraSeesIt) {
    ParticleSettings s = Burst(1, 5);
    s.shape.radius = 0;
    s.startSize = 0.5f;
    s.startSpeed = 10;
    s.startRotation = 45;
    s.velocityStretch = 0.1f;
    s.shape.type = EmitterShapeType::Box; // straight along the emitter's +z
    s.shape.boxSize = Vec3(0);
    ParticleEmitter emitter(s);
    Random random(7);
    // The quarter turn about y takes the emitter's +z to +x, across the view.
    emitter.Emit(1, math::TRS(Vec3(0), math::Euler(0, 90, 0), Vec3(1)), random); // along +x
    emitter.Emit(1, kHere, random); // along +z, at the camera
    CameraView camera;              // looking along +z
    emitter.BuildMesh(camera, kHere);
    const Mesh& mesh = *emitter.GetMesh();
    ASSERT_EQ(mesh.VertexCount(), 8u);
    const Vec3* moving = &mesh.Positions()[0];
    // Half the size across, plus half of speed times stretch along: 0.25 by 0.75.
    EXPECT_NEAR(glm::length(moving[3] - moving[0]), 1.5f, 1e-4f);
    // The edge lies along x although the start rotation is 45 degrees: a stretched sprite takes
    // its direction from its motion instead.
    EXPECT_NEAR(std::abs(glm::normalize(moving[3] - moving[0]).x), 1, 1e-4f);
    EXPECT_NEAR(glm::length(moving[1] - moving[0]), 0.5f, 1e-4f);
    // Coming straight at the camera it shows no motion: a round sprite, turned as set.
    const Vec3* head_on = &mesh.Positions()[4];
    EXPECT_NEAR(glm::length(head_on[3] - head_on[0]), 0.5f, 1e-4f);
    // Without a visible direction the set rotation applies, and an edge turned by 45 degrees has
    // an x of sqrt(0.5).
    EXPECT_NEAR(std::abs(glm::normalize(head_on[3] - head_on[0]).x), std::sqrt(0.5f), 1e-4f);
}

TEST(ParticleEmitter, WholeEffectDrawsInOneCall) {
    Headless h;
    ParticleSettings s = Burst(300, 5);
    s.startColor = Color(1, 0.5f, 0.1f);
    ParticleEmitter emitter(s);
    Random random(6);
    emitter.Play();
    emitter.Update(0.1f, kHere, random);
    // The first step emits the burst; this one lets the particles spread out before they are
    // drawn.
    emitter.Update(0.3f, kHere, random);
    CameraView camera = OrthoCamera(h.Size());
    emitter.BuildMesh(camera, kHere);
    Environment env;
    env.clearColor = Color::Black();
    Image image = h.Draw(camera, {emitter.Item()}, env, "particles");
    EXPECT_EQ(h.stats.drawCalls, 1);
    // Two triangles for each of the 300 particles, all from the one mesh.
    EXPECT_EQ(h.stats.triangles, 600);
    Color centre = image.At(160, 90);
    EXPECT_GT(centre.r, 0.5f); // additive sparks pile up in the middle
    EXPECT_LT(image.At(2, 2).r, 0.05f);
}

// Smoke and dust take the scene's light as the city does: bright by day, dark at night, brighter
// on the side the key light comes from (upper left here). Colours above white are fire, which
// shines by itself at night too; without _SceneLit a sprite keeps its colour whatever the light.
TEST(ParticleEmitter, SceneLitSmokeTakesTheLightAndFireKeepsItsOwn) {
    // Weighs the channels by how bright they look to the eye (the Rec. 709 weights), so that grey
    // and orange can be judged by one number.
    auto luma = [](const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    struct Case {
        const char* name;
        Color color;
        float sceneLit;
        bool darkAtNight;
    };
    const Case cases[] = {{"lit grey smoke", Color(0.6f, 0.6f, 0.6f), 1, true},
                          {"unlit grey", Color(0.6f, 0.6f, 0.6f), 0, false},
                          {"lit fire", Color(3, 2, 1.2f), 1, false}};
    Headless h;
    CameraView camera = OrthoCamera(h.Size());
    Environment day;
    day.clearColor = Color::Black();
    Environment night = day;
    night.light.intensity = 0.05f;
    night.ambient = {{0.08f, 0.09f, 0.12f}, {0.04f, 0.04f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSettings s = Burst(1, 10);
        s.startSpeed = 0;
        s.startSize = 6;
        s.startColor = c.color;
        s.shape.radius = 0;
        auto material = std::make_shared<Material>("Particle", BlendMode::Alpha);
        material->SetFloat("_Hardness", 0.9f);
        material->SetFloat("_SceneLit", c.sceneLit);
        ParticleEmitter emitter(s, material);
        Random random(3);
        emitter.Play();
        emitter.Update(0.1f, kHere, random);
        emitter.BuildMesh(camera, kHere);
        // The renderer is shared by all cases, so the day value is set again for each instead of
        // relying on what the night before it left.
        h.renderer->Globals().Set("_LightIntensity", 1.0f);
        Image lit = h.Draw(camera, {emitter.Item()}, day, std::string("smoke day ") + c.name);
        h.renderer->Globals().Set("_LightIntensity", 0.1f);
        Image dark = h.Draw(camera, {emitter.Item()}, night, std::string("smoke night ") + c.name);
        float byDay = luma(lit.At(160, 90)), byNight = luma(dark.At(160, 90));
        // Guards the comparisons below: a picture with nothing in it would be equally dark by day
        // and by night.
        EXPECT_GT(byDay, 0.2f);
        if (c.darkAtNight) {
            EXPECT_LT(byNight, byDay * 0.4f);
            // The two points are mirror images about the sprite's centre at (160, 90), so the
            // round falloff is the same at both and only the direction of the light can make them
            // differ.
            EXPECT_GT(luma(lit.At(135, 110)), luma(lit.At(185, 70)) + 0.03f)
                << "lit from the upper left";
        } else {
            EXPECT_NEAR(byNight, byDay, 0.02f);
        }
    }
}

// _Lumps frays a puff's round edge: at one distance from its middle it is thick in some
// directions and thin in others, where the plain sprite is the same all round.
TEST(ParticleEmitter, LumpsFrayTheRoundEdgeOfAPuff) {
    Headless h;
    CameraView camera = OrthoCamera(h.Size());
    Environment env;
    env.clearColor = Color::Black();
    // Draws one puff in the middle and returns the difference between the brightest and darkest of
    // 36 points on a ring around it. The seed and the other settings stay the same, so two calls
    // differ only in `lumps`.
    auto ringSpread = [&](float lumps) {
        ParticleSettings s = Burst(1, 10);
        s.startSpeed = 0;
        s.startSize = 8;
        s.startColor = Color::White();
        s.shape.radius = 0; // in the middle of the screen
        auto material = std::make_shared<Material>("Particle", BlendMode::Alpha);
        material->SetFloat("_Hardness", 0.2f);
        material->SetFloat("_Lumps", lumps);
        ParticleEmitter emitter(s, material);
        Random random(3);
        emitter.Play();
        emitter.Update(0.1f, kHere, random);
        emitter.BuildMesh(camera, kHere);
        Image image = h.Draw(camera, {emitter.Item()}, env, "lumps");
        float lo = 1, hi = 0;
        for (int k = 0; k < 36; ++k) { // 0.7 of the sprite's radius of 72 pixels
            float angle = float(k) * 10 * math::kDeg2Rad;
            // Rounding to whole pixels puts the points at slightly different distances from the
            // middle, so even a round sprite gives a small spread.
            float v = image
                          .At(160 + int(std::lround(50 * std::cos(angle))),
                              90 + int(std::lround(50 * std::sin(angle))))
                          .r;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    EXPECT_LT(ringSpread(0), 0.06f) << "round, but for the pixels the ring passes";
    EXPECT_GT(ringSpread(0.12f), 0.15f) << "frayed";
}

} // namespace
} // namespace sm::test
