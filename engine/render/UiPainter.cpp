/*
 * Draws a list of textured, coloured triangles over a framebuffer with blending and no depth test.
 * Draw uploads the list's vertices and indices once, then walks the batches in order, so later
 * ones cover earlier ones. Each batch takes its texture from the sprite cache, whose GpuSprite
 * entries upload pixels again only when the sprite's version differs from the one they hold.
 * Positions and clip rectangles are in the list's screen pixels and are scaled to the target
 * separately, the first in the shader and the second in Draw.
 */
#include "engine/render/UiPainter.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace sm {

namespace {

// Two floats of position, two of uv and four of colour; padding would break the size that the
// attribute setup counts on.
static_assert(std::is_standard_layout_v<UiVertex> && sizeof(UiVertex) == 8 * sizeof(float),
              "UiVertex is uploaded as it lies in memory");

// u_PixelToClip is 2 / screen size: on a screen 800 wide, x = 0, 400 and 800 land at -1, 0 and 1.
// y is not flipped, so 0 is the bottom edge.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_PixelToClip;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = vec4(a_Position * u_PixelToClip - 1.0, 0.0, 1.0);
}
)";

// The texel already carries its alpha, so only the vertex colour is premultiplied here. An opaque
// red texel under white at alpha 0.5 gives (0.5, 0, 0, 0.5).
const char* const kUiFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
uniform sampler2D u_Texture;
void main() {
    o_Color = texture(u_Texture, v_Uv) * vec4(v_Color.rgb * v_Color.a, v_Color.a);
}
)";

} // namespace

void GpuSprite::Sync(const Sprite& sprite) {
    // version_ starts at 0, so the first upload relies on a sprite's version not being 0.
    if (version_ == sprite.Version())
        return;
    version_ = sprite.Version();
    if (!texture_)
        texture_ = gl::MakeTexture();
    gl::BindForUpload(texture_.Get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only level 0 is filled, so the minifying filter must be one without mipmaps; GL's default
    // would leave the texture incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.Width(), sprite.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, sprite.Pixels().data());
    // Sprites are drawn near their own pixel scale (icons are redrawn when it changes).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UiPainter::UiPainter(const GlContext& context)
    : program_("Ui", context.ShaderHeader(), "", kUiVertex, kUiFragment),
      vao_(gl::MakeVertexArray()), vertices_(gl::MakeBuffer()), indices_(gl::MakeBuffer()) {
    glBindVertexArray(vao_.Get());
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.Get());
    auto stride = GLsizei(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // The index buffer binding is stored in the vertex array, so it is made while that is bound,
    // and the vertex array is unbound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.Get());
    glBindVertexArray(0);
}

int UiPainter::Draw(const UiDrawList& list, const FramebufferRef& target) {
    // Also keeps the divisions by the screen size below away from zero.
    if (list.batches.empty() || list.screenSize.x <= 0 || list.screenSize.y <= 0 ||
        target.size.x <= 0 || target.size.y <= 0)
        return 0;
    sprites_.Collect();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.size.x, target.size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Premultiplied colour over the frame; the frame keeps its own (opaque) alpha.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

    glUseProgram(program_.Id());
    program_.Set("u_PixelToClip", Vec2(2.0f) / Vec2(list.screenSize));
    glBindVertexArray(vao_.Get());
    // The vertex array does not bring back the GL_ARRAY_BUFFER binding, so it is bound again for
    // the upload; the index buffer came with the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.Get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    Vec2 toTarget = Vec2(target.size) / Vec2(list.screenSize);
    int draws = 0;
    for (const UiBatch& batch : list.batches) {
        // The sum is made in size_t so it cannot wrap at 32 bits. A batch reaching past the index
        // list is skipped.
        if (batch.indexCount == 0 || !batch.texture ||
            size_t(batch.firstIndex) + batch.indexCount > list.indices.size())
            continue;
        if (batch.clipped) {
            // Rounds outwards to keep partly covered pixels: at scale 1, 10.25 to 20.5 becomes 10
            // to 21, a width of 11. Empty boxes are skipped, as glScissor rejects negative sizes.
            Vec2 lo = glm::floor(batch.clip.min * toTarget);
            Vec2 hi = glm::ceil(batch.clip.max * toTarget);
            if (hi.x <= lo.x || hi.y <= lo.y)
                continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(GLint(lo.x), GLint(lo.y), GLsizei(hi.x - lo.x), GLsizei(hi.y - lo.y));
        } else {
            // The scissor state lasts between batches, so one without a clip has to switch off its
            // predecessor's.
            glDisable(GL_SCISSOR_TEST);
        }
        GLuint texture = sprites_.Get(batch.texture).Id(); // may upload, on the upload unit
        program_.BindTexture("u_Texture", texture);
        // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, GLsizei(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(batch.firstIndex) * sizeof(uint32_t)));
        ++draws;
    }
    // Depth writes come back on because glClear obeys the depth mask too. Depth test and culling
    // stay off, and the target stays bound.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return draws;
}

} // namespace sm
