#pragma once
// OpenGL through libepoxy (WebGL 2 through emscripten's GLES 3.0 in the browser), and
// move-only owners for every GL object the renderer makes. Every owner must die while its
// context is current: the renderer that holds them is destroyed before the GlContext it was
// made with.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <utility>

namespace sm::gl {

void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteShader(GLuint id);
void DeleteProgram(GLuint id);

template <void (*Delete)(GLuint)> class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint id) : id_(id) {}
    ~Handle() { Reset(); }
    Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            Reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    GLuint Get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_ != 0)
            Delete(std::exchange(id_, 0));
    }

private:
    GLuint id_ = 0;
};

using Buffer = Handle<DeleteBuffer>;
using VertexArray = Handle<DeleteVertexArray>;
using Texture = Handle<DeleteTexture>;
using Framebuffer = Handle<DeleteFramebuffer>;
using Renderbuffer = Handle<DeleteRenderbuffer>;
using Shader = Handle<DeleteShader>;
using Program = Handle<DeleteProgram>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
Texture MakeTexture();
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

/// Texture unit that creating and uploading textures binds on, so that no sampler a draw
/// relies on (the shadow map above all) is replaced behind the renderer's back.
constexpr GLint kUploadUnit = 6;
/// Makes kUploadUnit active and binds `texture` there for setting it up.
void BindForUpload(GLuint texture);

/// Name of a GL error code, for messages.
std::string ErrorName(GLenum error);

} // namespace sm::gl
