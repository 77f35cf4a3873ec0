// The OpenGL renderer, on a 3.3 core context or an ES 3.0 one: shaders are written once in the
// language both share and get their version line (and, on ES, precisions) when compiled, and
// only calls both have are made. Each frame is drawn into an offscreen framebuffer of the
// drawable's size (so a screenshot can be read at any time, whatever the window's own buffer
// holds) and copied to the window at the end of Render. GPU copies of textures and meshes hang
// in their `gpu` slots; they are made on first use, remade when the version changes, and
// delete their GL objects only while this renderer and its context are alive. UI model stages
// draw their meshes after their canvas's list, with their own view; the world passes skip them.
//
// A capture draws the same frame once more into a larger target of its own.
//
// Sections: shaders, GPU objects, frame, cameras and mesh passes, UI model stages, draw calls,
// uploads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderScene.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiModelStage.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"

namespace Platform {
namespace {

// ---- shaders --------------------------------------------------------------------------------

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: where it stands, how its normals turn, its material's colour and tiling.
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aTint;
layout(location = 12) in vec4 aTexST;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv * aTexST.xy + aTexST.zw;
  vColor = aTint * aColor;
  gl_Position = uViewProj * world;
}
)";

// One source serves both mesh programs: the LIT define adds the light uniforms and the diffuse
// term, so without it the colour is just tint times vertex colour times texture. Fog uses the
// straight distance to the eye, so turning the camera does not change it. With start 10 and end
// 50, a point 30 away keeps (50 - 30) / 40 = 0.5 of its own colour. The 1e-4 floor prevents a
// division by zero when start and end are equal. Alpha is left as it was.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // start, end, on
uniform vec3 uFogColor;
#ifdef LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
out vec4 fragColor;
void main() {
  vec4 color = vColor * texture(uTexture, vUv);
#ifdef LIT
  vec3 n = normalize(vNormal);
  color.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
  if (uFog.z > 0.5) {
    float d = length(vWorld - uCameraPos);
    float keep = clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    color.rgb = mix(uFogColor, color.rgb, keep);
  }
  fragColor = color;
}
)";

// The attribute locations skip 1, the normal's place in the mesh shader, so one streamed vertex
// array can feed both this program and the unlit mesh program. The matrix is an overlay projection
// or a camera's view-projection, as the caller of DrawUi chooses.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// ---- GPU objects ----------------------------------------------------------------------------

struct GpuObject;

// What GPU objects know of the renderer that made them.
struct GlShared {
  // Expires when the window's context goes. From then on no GL call may be made for these objects,
  // and their names have gone with the context.
  std::weak_ptr<const void> context;
  bool alive = true;
  // Plain pointers that own nothing. Track puts an object in and its destructor takes it out, so
  // an entry stays valid while it is listed; memory() and the renderer's destructor walk this set.
  std::unordered_set<GpuObject*> live;
  bool Usable() const { return alive && !context.expired(); }
};

struct GpuObject {
  // Weak, because an object hangs in a texture's or mesh's slot and may outlive the renderer.
  // Owned also compares it with its own renderer's block to tell whose object this is.
  std::weak_ptr<GlShared> owner;
  virtual ~GpuObject() = default;
  // Deletes the GL names; only called while the context is alive.
  virtual void Release() = 0;

 protected:
  // Must run in the constructor of each kind of object; one that is not in `live` is missed both
  // by the memory figures and by the release at shutdown.
  void Track(const std::shared_ptr<GlShared>& shared) {
    owner = shared;
    shared->live.insert(this);
  }
  // From the derived destructor (the derived part still exists there).
  template <class Self>
  void Untrack(Self& self) {
    // Three cases meet here. If the renderer is gone, the lock fails and nothing is done. If the
    // shared block remains but the context has expired, the object is just unlisted. Otherwise its
    // GL names are deleted too, which needs the context to be current.
    if (auto shared = owner.lock()) {
      shared->live.erase(this);
      if (shared->Usable())
        self.Self::Release();
    }
  }
};

// A width and height of 0 mean that no storage has been allocated yet, so the first Bind takes the
// path that allocates it. The filter and wrap kept here are those last given to GL, which lets
// Bind skip unchanged settings.
struct GpuTexture final : GpuObject {
  GLuint id = 0;
  int width = 0, height = 0;
  Texture2D::Filter filter = Texture2D::Filter::Bilinear;
  Texture2D::Wrap wrap = Texture2D::Wrap::Clamp;
  bool configured = false;
  bool fontAtlas = false;
  explicit GpuTexture(const std::shared_ptr<GlShared>& shared) {
    Track(shared);
    glGenTextures(1, &id);
  }
  ~GpuTexture() override { Untrack(*this); }
  void Release() override {
    // Zeroing the name makes a second Release harmless, and the same holds for meshes.
    if (id != 0)
      glDeleteTextures(1, &id);
    id = 0;
  }
};

// An index count of 0 marks a mesh that cannot be drawn, because it is empty or failed validation;
// DrawMeshes skips it. The vertex array remembers the attribute layout and the index buffer, so a
// draw needs just this one binding plus the instance pointers.
struct GpuMesh final : GpuObject {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  int64_t bytes = 0;
  explicit GpuMesh(const std::shared_ptr<GlShared>& shared) {
    Track(shared);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  ~GpuMesh() override { Untrack(*this); }
  void Release() override {
    if (vao != 0)
      glDeleteVertexArrays(1, &vao);
    if (vbo != 0)
      glDeleteBuffers(1, &vbo);
    if (ibo != 0)
      glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
  }
};

// The interleaved layout that Upload writes and describes to GL. With glm's default packing it
// takes 12 + 12 + 8 + 4 = 36 bytes, and the colour bytes are normalised to 0..1 when the shader
// reads them.
struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::u8vec4 color;
};

// One drawn copy of a mesh, streamed per frame; the attributes of the mesh shader from 4 on.
struct MeshInstance {
  // The fields are read by offset in PointInstances, so a change of type or a new field here needs
  // a matching attribute there and in the mesh vertex shader.
  glm::mat4 model;
  glm::mat3 normalMatrix;
  glm::vec4 tint;
  glm::vec4 texST;
};
// A matrix attribute takes one location per column: the model uses 4 to 7, the normal matrix 8 to
// 10, then come 11 and 12. These must agree with the layout lines of the mesh vertex shader, and
// EnableInstances relies on the range having no gaps.
constexpr GLuint kInstanceModel = 4, kInstanceNormal = 8, kInstanceTint = 11, kInstanceTexST = 12;

// Points the instance attributes of the bound vertex array at `first` instances into `buffer`.
void PointInstances(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = sizeof(MeshInstance);
  // The calls shared by GL 3.3 and ES 3.0 have no base-instance draw, so a batch starts further
  // into the buffer by moving the pointers. With 132-byte instances, a batch that begins at
  // instance 3 reads from byte 396.
  const size_t base = first * sizeof(MeshInstance);
  auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(kInstanceModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, model) + i * sizeof(glm::vec4)));
  for (GLuint i = 0; i < 3; ++i)
    glVertexAttribPointer(kInstanceNormal + i, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, normalMatrix) + i * sizeof(glm::vec3)));
  glVertexAttribPointer(kInstanceTint, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(MeshInstance, tint)));
  glVertexAttribPointer(kInstanceTexST, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(MeshInstance, texST)));
}

// Turns the instance attributes of the bound vertex array on, one step per instance.
void EnableInstances() {
  // A divisor of 1 advances the attribute once per copy instead of once per vertex. Both settings
  // belong to the bound vertex array, so once per mesh is enough.
  for (GLuint a = kInstanceModel; a <= kInstanceTexST; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

// The instance values a draw without an instance array sees (streamed lines and particles):
// `model` with a plain normal matrix, white, untiled. Set before each such draw, since a draw
// from an instance array leaves these values undefined.
void SetPlainInstance(const glm::mat4& model) {
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttrib4fv(kInstanceModel + i, glm::value_ptr(model[static_cast<int>(i)]));
  // The three calls are the columns of an identity matrix. They take effect because the stream
  // vertex array leaves locations 4 to 12 disabled, and a disabled attribute reads the current
  // value set here.
  glVertexAttrib3f(kInstanceNormal, 1.0f, 0.0f, 0.0f);
  glVertexAttrib3f(kInstanceNormal + 1, 0.0f, 1.0f, 0.0f);
  glVertexAttrib3f(kInstanceNormal + 2, 0.0f, 0.0f, 1.0f);
  glVertexAttrib4f(kInstanceTint, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib4f(kInstanceTexST, 1.0f, 1.0f, 0.0f, 0.0f);
}

// Lines, particles and UI share one vertex layout.
static_assert(sizeof(BillboardVertex) == sizeof(UiVertex));
// The stream vertex array is described once, in Init, with BillboardVertex offsets, yet DrawUi
// sends UiVertex data through it. If the layouts drifted apart, the UI would read its texture
// coordinates or colours from the wrong bytes.
static_assert(offsetof(BillboardVertex, uv) == offsetof(UiVertex, uv));
static_assert(offsetof(BillboardVertex, color) == offsetof(UiVertex, color));

// A linked program with its uniform locations. A uniform that a program lacks, such as the light
// in the unlit one, stays at -1, and GL ignores values sent to that location, so one struct fits
// all three programs.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, cameraPos = -1, fog = -1, fogColor = -1, lightDir = -1, lightColor = -1,
        ambient = -1, matrix = -1, texture = -1;
  void Locate() {
    viewProj = glGetUniformLocation(id, "uViewProj");
    cameraPos = glGetUniformLocation(id, "uCameraPos");
    fog = glGetUniformLocation(id, "uFog");
    fogColor = glGetUniformLocation(id, "uFogColor");
    lightDir = glGetUniformLocation(id, "uLightDir");
    lightColor = glGetUniformLocation(id, "uLightColor");
    ambient = glGetUniformLocation(id, "uAmbient");
    matrix = glGetUniformLocation(id, "uMatrix");
    texture = glGetUniformLocation(id, "uTexture");
  }
};

// The first lines of every shader. ES gets high precision throughout so both kinds of context
// compute (and draw) the same; ES 3.0 guarantees it in fragment shaders.
std::string_view ShaderHeader(GlApi api) {
  // GLSL wants the version line before anything else, which is why the header comes first in
  // CompileStage and the defines follow it.
  if (api == GlApi::Es)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           "precision highp sampler2D;\n";
  return "#version 330 core\n";
}

// Returns the shader's name, or 0 after writing the driver's message to `error`. GL does not use 0
// as the name of a shader, so it can stand for failure. The message is cut to fit the 1024-byte
// buffer, including its closing zero.
GLuint CompileStage(GlApi api, GLenum stage, const std::string& defines, const char* body,
                    std::string* error) {
  std::string source(ShaderHeader(api));
  source += defines;
  source += body;
  const char* text = source.c_str();
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             " shader does not compile: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Compiles both stages with the same defines, links them and looks up the uniforms. On failure
// whatever was created is deleted and the program's id stays 0 or is set back to it, which is what
// the renderer's destructor checks before deleting.
bool BuildProgram(GlApi api, Program& program, const std::string& defines, const char* vertex,
                  const char* fragment, std::string* error) {
  const GLuint vs = CompileStage(api, GL_VERTEX_SHADER, defines, vertex, error);
  if (vs == 0)
    return false;
  const GLuint fs = CompileStage(api, GL_FRAGMENT_SHADER, defines, fragment, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return false;
  }
  program.id = glCreateProgram();
  glAttachShader(program.id, vs);
  glAttachShader(program.id, fs);
  glLinkProgram(program.id);
  // Deleting an attached shader just marks it: GL frees it together with the program, so the
  // renderer need not remember the stages.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    glGetProgramInfoLog(program.id, sizeof(log), nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program.id);
    program.id = 0;
    return false;
  }
  program.Locate();
  return true;
}

glm::vec4 ToVec(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Planes of the view volume (pointing inwards) from a view-projection matrix.
struct Frustum {
  // Each plane holds its normal in xyz and its offset in w; a point p is inside when dot(normal,
  // p) + w is at least 0. The space is whatever the matrix maps from, so boxes must be given in
  // that same space.
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    // A clip-space point is inside when x, y and z each lie between -w and w. The transpose makes
    // the matrix rows available as columns, so row 3 plus row 0 states x >= -w, row 3 minus row 0
    // states x <= w, and likewise for y and z.
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool Sees(const Bounds& b) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      // The furthest the box extends along the normal. With normal (1, 0, 0), w = 1 and half-width
      // 0.5, a centre at x = -1.4 gives -0.4, not below -0.5, so the box is kept; at -1.6 it gives
      // -0.6 and the box is culled. Both sides scale with the normal, so the planes need no
      // normalising. A box outside near a corner of the volume may still pass, which costs a draw
      // but loses nothing.
      const float reach = glm::dot(b.extents, glm::abs(n));
      if (glm::dot(n, b.center) + p.w < -reach)
        return false;
    }
    return true;
  }
};

class GlRenderer final : public Renderer {
 public:
  // ---- frame --------------------------------------------------------------------------------

  explicit GlRenderer(Window& window) : window_(window) {
    shared_ = std::make_shared<GlShared>();
    shared_->context = window.contextLife();
  }

  ~GlRenderer() override {
    // While the context lives, every listed object gives up its GL names now, though its texture
    // or mesh may keep the object itself. With its owner reset, that object's later destructor
    // does nothing. Names that are still 0 after a failed Init are ignored by the glDelete calls
    // on buffers and arrays.
    if (shared_->Usable()) {
      for (GpuObject* object : shared_->live) {
        object->Release();
        object->owner.reset();
      }
      for (Program* p : {&lit_, &unlit_, &ui_}) {
        if (p->id != 0)
          glDeleteProgram(p->id);
      }
      glDeleteVertexArrays(1, &streamVao_);
      glDeleteBuffers(1, &streamVbo_);
      glDeleteBuffers(1, &streamIbo_);
      glDeleteBuffers(1, &instanceVbo_);
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(1, &colorRb_);
      glDeleteRenderbuffers(1, &depthRb_);
    }
    // Clearing the list and the flag covers a context that was already gone: members destroyed
    // after this body, such as the white texture, can still reach the shared block but must find
    // nothing to release.
    shared_->live.clear();
    shared_->alive = false;
  }

  // Builds the programs, the streamed vertex array, the instance buffer and the framebuffer names.
  // The framebuffer gets its storage later, in EnsureFramebuffer, when a frame's size is known.
  // The context must be current. On false the caller drops the renderer, and its destructor
  // removes what was made.
  bool Init(std::string* error) {
    const GlApi api = window_.glApi();
    if (!BuildProgram(api, lit_, "#define LIT\n", kMeshVertex, kMeshFragment, error) ||
        !BuildProgram(api, unlit_, "", kMeshVertex, kMeshFragment, error) ||
        !BuildProgram(api, ui_, "", kUiVertex, kUiFragment, error)) {
      return false;
    }
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // The index buffer binding is recorded in the bound vertex array, so binding that array later
    // brings this buffer along. The attribute pointers likewise remember the stream vertex buffer;
    // StreamUpload then just replaces the contents of both.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    const GLsizei stride = sizeof(BillboardVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, color)));
    glBindVertexArray(0);

    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    // Stands in wherever a material, line or UI batch has no texture: multiplying by white leaves
    // the colour unchanged, so the shaders need no untextured variant.
    white_ = Texture2D::Solid({255, 255, 255, 255}, 1);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // Core contexts list extensions one at a time by index. The memory query in graphicsMemoryMB
    // uses a value that belongs to this extension, and asking for it without the extension would
    // raise a GL error.
    for (GLint i = 0; i < extensions; ++i) {
      const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
      if (extension != nullptr && std::string_view(extension) == "GL_NVX_gpu_memory_info")
        videoMemoryKnown_ = true;
    }
    // GL holds errors until they are read, so this one check covers the calls made above it.
    const GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
      *error = "GL error " + std::to_string(problem) + " while setting up";
      return false;
    }
    return true;
  }

  std::string name() const override { return "gl"; }
  RenderStats stats() const override { return stats_; }
  void Finish() override { glFinish(); }
  void SetPassTiming(bool on) override { passTiming_ = on; }
  // Sums the sizes of the textures and meshes made by this renderer and still alive. Textures
  // count 4 bytes a pixel, so 2048 x 2048 gives 16,777,216 bytes; the widening to 64 bits comes
  // before the multiplication. Framebuffers and stream buffers are not part of the figures.
  RenderMemory memory() const override {
    RenderMemory out;
    for (const GpuObject* object : shared_->live) {
      if (const auto* t = dynamic_cast<const GpuTexture*>(object)) {
        const int64_t bytes = static_cast<int64_t>(t->width) * t->height * 4;
        (t->fontAtlas ? out.fontAtlases : out.textures) += bytes;
        ++(t->fontAtlas ? out.fontAtlasCount : out.textureCount);
      } else if (const auto* m = dynamic_cast<const GpuMesh*>(object)) {
        out.meshes += m->bytes;
        ++out.meshCount;
      }
    }
    return out;
  }
  // Returns 0 when the driver does not offer the figure. The driver answers in kilobytes, so
  // 8,388,608 becomes 8192.
  int64_t graphicsMemoryMB() const override {
    if (!videoMemoryKnown_)
      return 0;
    constexpr GLenum kDedicatedVideoMemoryKb = 0x9047;  // GL_NVX_gpu_memory_info
    GLint kilobytes = 0;
    glGetIntegerv(kDedicatedVideoMemoryKb, &kilobytes);
    return kilobytes / 1024;
  }

  // Draws into the offscreen target, then copies it to the window. Nothing is drawn when the
  // drawable has no area or the target cannot be made, and the statistics then read zero. The
  // frame's size is recorded after the copy, for ReadPixels.
  void Render(World&) override {
    stats_ = {};
    const glm::ivec2 size = window_.drawableSize();
    if (size.x <= 0 || size.y <= 0)
      return;
    if (Screen::width() != size.x || Screen::height() != size.y)
      Screen::Set(size.x, size.y, Screen::dpi());
    if (!EnsureFramebuffer(size))
      return;

    DrawFrame(fbo_, size);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor rectangle also limits a blit, so one left on would copy just a part of the frame.
    // Source and destination have the same size, which makes this a pixel-for-pixel copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Mark(&RenderPassTimes::present);
    frameSize_ = size;
    hasFrame_ = true;
    // The extra meshes of this frame are drawn; a capture drawn later in it has its own.
    RenderScene::Get().queued.clear();
  }

  // Reads the last finished frame from the offscreen target, using the size it was drawn at.
  // Before the first frame, or once the context has gone, the buffer comes back empty.
  PixelBuffer ReadPixels() override {
    PixelBuffer out;
    if (!hasFrame_ || !shared_->Usable())
      return out;
    return Read(fbo_, frameSize_);
  }

 protected:
  // A target of its own, made for the capture and deleted after it: a large one is rare and
  // holds tens of megabytes.
  PixelBuffer RenderOffscreen(World&, glm::ivec2 size, std::string* error) override {
    if (!shared_->Usable()) {
      *error = "the GL context is gone";
      return {};
    }
    GLint maxRenderbuffer = 0;
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // A square limit that satisfies both the storage and the viewport in either direction. If
    // renderbuffers may be 16384 and viewports 32768 x 32768, the limit is 16384, and a picture
    // 20000 pixels wide is refused before anything is allocated.
    const int limit = std::min(maxRenderbuffer, std::min(maxViewport[0], maxViewport[1]));
    const std::string dimensions = std::to_string(size.x) + "x" + std::to_string(size.y);
    if (size.x <= 0 || size.y <= 0 || size.x > limit || size.y > limit) {
      *error = "a " + dimensions + " picture is beyond what this GL draws (at most ";
      *error += std::to_string(limit) + ")";
      return {};
    }
    // DrawFrame adds to the same counters as the frame on screen, so they are saved here and put
    // back after the capture. The three GL names are deleted whether or not the target could be
    // made.
    const RenderStats frameStats = stats_;
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    PixelBuffer out;
    if (AttachTargets(fbo, color, depth, size)) {
      DrawFrame(fbo, size);
      out = Read(fbo, size);
    } else {
      *error = "the " + dimensions + " off-screen target cannot be made";
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    stats_ = frameStats;  // the figures stay those of the frame on screen
    return out;
  }

 private:
  // Returns tightly packed RGBA bytes in GL's row order, the bottom row first. The caller has to
  // make sure that the context is usable and that `size` is the size of the target.
  PixelBuffer Read(GLuint fbo, glm::ivec2 size) {
    PixelBuffer out;
    out.width = size.x;
    out.height = size.y;
    // The factors are widened before they are multiplied, so a large capture cannot overflow int.
    // A 1920 x 1080 picture takes 8,294,400 bytes.
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
  }

  // Every camera by depth, then the overlay canvases, into `fbo` of `size` pixels.
  void DrawFrame(GLuint fbo, glm::ivec2 size) {
    // Work queued before this frame is waited for first; otherwise its time would be charged to
    // the first pass measured here.
    if (passTiming_) {
      glFinish();
      passStart_ = std::chrono::steady_clock::now();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Mark(&RenderPassTimes::clear);
    // The frame stays opaque: what is drawn never changes the alpha the clear left.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Triangles that appear clockwise on screen are front faces, and culling drops the others, so
    // mesh indices must be wound to match. The lines, particles and UI switch culling off for
    // their own draws.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);

    // Canvases build their lists once a frame, whichever cameras show them. Empty lists stay:
    // a stage on such a canvas still draws after it.
    std::vector<std::pair<Canvas*, const UiDrawList*>>& canvases = canvases_;
    canvases.clear();
    Canvas::DrawnCanvases(drawnCanvases_);
    // The pointers are kept until the overlays are drawn at the end, so a canvas must not rebuild
    // or drop its list while the cameras are drawing.
    for (Canvas* canvas : drawnCanvases_)
      canvases.emplace_back(canvas, &canvas->BuildDrawList());
    PrepareStages(size);
    Mark(&RenderPassTimes::uiBuild);

    Camera::AllCameras(cameras_);
    // Cameras come lowest depth first, and each draws over what the earlier ones left unless its
    // clear flags wipe its rectangle.
    for (Camera* camera : cameras_) {
      ++stats_.cameras;
      DrawCamera(*camera, size, canvases);
    }

    // Overlays last, over the whole screen, in the order the canvases give.
    glViewport(0, 0, size.x, size.y);
    for (const auto& [canvas, list] : canvases) {
      if (list->renderMode == RenderMode::ScreenSpaceOverlay) {
        DrawUi(*list, list->overlayProjection, size, false);
        DrawStages(*canvas, size, false);
      }
    }
    Mark(&RenderPassTimes::overlay);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
  }

  // Storage is made again just when the size changes. After a failure the remembered size goes
  // back to zero, which no frame has, so the next frame tries again instead of drawing into an
  // incomplete target.
  bool EnsureFramebuffer(glm::ivec2 size) {
    if (size == fboSize_)
      return true;
    if (!AttachTargets(fbo_, colorRb_, depthRb_, size)) {
      fboSize_ = {};
      return false;
    }
    fboSize_ = size;
    return true;
  }

  // Gives `fbo` colour and depth renderbuffers of `size`; false (logged) when incomplete.
  static bool AttachTargets(GLuint fbo, GLuint color, GLuint depth, glm::ivec2 size) {
    // Giving a renderbuffer new storage leaves its old contents undefined, so a frame must clear
    // the target before drawing, as DrawFrame does. The same names can be passed again for a new
    // size.
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("[Render] The " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                 " framebuffer is incomplete (" + std::to_string(status) + ")");
      return false;
    }
    return true;
  }

  // ---- cameras and mesh passes -------------------------------------------------------------

  struct MeshDraw {
    // Points into the mesh renderer or the queued mesh that supplied it, so both must stay in
    // place until the pass has been drawn.
    const Material* material;
    GpuMesh* gpu;
    glm::mat4 model;
    float distance;
  };

  // `count` copies of one mesh: draws of the pass before they are streamed, then instances.
  struct MeshBatch {
    size_t first;
    size_t count;
    GpuMesh* gpu;
    const Material* material;
  };

  // Draws one camera's view in an order the blending depends on: clear, opaque meshes, transparent
  // meshes, lines and particles, then world-space canvases and the canvases bound to this camera.
  // Stages on the latter follow their canvas's list. Depth writing is turned on again at the end,
  // as the next clear needs it.
  void DrawCamera(Camera& camera, glm::ivec2 size,
                  const std::vector<std::pair<Canvas*, const UiDrawList*>>& canvases) {
    const glm::vec4 r = camera.rect;
    const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    const float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f), y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
    // Both edges are rounded and the size is their difference, so neighbouring cameras meet
    // without a gap. On a screen 1001 pixels wide, the left half covers 0 to 501 and the right
    // half starts at 501 with a width of 500. The size is at least one pixel, even for an empty
    // rect.
    const GLint vx = static_cast<GLint>(x0 * static_cast<float>(size.x) + 0.5f);
    const GLint vy = static_cast<GLint>(y0 * static_cast<float>(size.y) + 0.5f);
    const GLsizei vw = std::max(1, static_cast<GLint>(x1 * static_cast<float>(size.x) + 0.5f) - vx);
    const GLsizei vh = std::max(1, static_cast<GLint>(y1 * static_cast<float>(size.y) + 0.5f) - vy);
    glViewport(vx, vy, vw, vh);

    const RenderSettings& settings = RenderSettings::Get();
    if (camera.clearFlags != CameraClearFlags::Nothing) {
      // glClear ignores the viewport, so the scissor confines it to this camera's rectangle. It
      // does obey the depth mask, which therefore has to be on.
      glEnable(GL_SCISSOR_TEST);
      glScissor(vx, vy, vw, vh);
      glDepthMask(GL_TRUE);
      GLbitfield bits = GL_DEPTH_BUFFER_BIT;
      if (camera.clearFlags == CameraClearFlags::Skybox ||
          camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color& c = camera.clearFlags == CameraClearFlags::Skybox ? settings.skyColor
                                                                       : camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
      }
      glClear(bits);
      glDisable(GL_SCISSOR_TEST);
      Mark(&RenderPassTimes::clear);
    }

    MeshView view;
    view.viewProj = camera.viewProjectionMatrix();
    view.eye = camera.transform().position();
    if (camera.transparencySortMode == TransparencySortMode::Orthographic)
      view.sortAxis = camera.transform().forward();
    view.lightDir = SunDirection();
    view.fog = settings.fog;
    // While this is set, DrawMeshes also tells view watchers, takes in the queued meshes and marks
    // the pass times. It is reset straight after the pass, because stages go through the same
    // method and must do none of that.
    camera_ = &camera;
    RenderScene::Get().meshRenderers.LiveInto(meshRenderers_);
    DrawMeshes(view, meshRenderers_, [&](const MeshRenderer& mr) {
      return Visible(camera, mr.gameObject()) && !Staged(mr);
    });
    camera_ = nullptr;
    const glm::mat4& viewProj = view.viewProj;
    const glm::vec3& eye = view.eye;

    // Lines and particles: blended, depth-tested, both sides.
    glDisable(GL_CULL_FACE);
    // The draws below rely on what DrawMeshes leaves behind: the unlit program's uniforms for this
    // view, depth testing and blending on, and depth writing off. They are hidden by opaque meshes
    // but do not hide one another.
    glUseProgram(unlit_.id);
    // Lines and particles of the world pass need no further transform. This has to be set for each
    // camera, since a stage drawn for an earlier one leaves its own matrix here.
    streamModel_ = glm::mat4(1.0f);
    RenderScene::Get().lines.LiveInto(lines_);
    for (LineRenderer* line : lines_) {
      if (!line->isActiveAndEnabled() || !Visible(camera, line->gameObject()) || Staged(*line))
        continue;
      batch_.Clear();
      line->AppendQuads(eye, batch_);
      DrawStream(batch_, line->texture ? *line->texture : *white_);
    }
    // Columns 0 and 1 are the camera's right and up in world space, which lets particle quads lie
    // parallel to the view. Lines take the eye position instead and turn their ribbons towards it.
    const glm::mat3 camRot = glm::mat3_cast(camera.transform().rotation());
    RenderScene::Get().particles.LiveInto(particles_);
    for (ParticleSystem* ps : particles_) {
      if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 ||
          !Visible(camera, ps->gameObject()) || Staged(*ps))
        continue;
      batch_.Clear();
      ps->AppendQuads(camRot[0], camRot[1], batch_);
      DrawStream(batch_, ps->texture ? *ps->texture : *ParticleSystem::DefaultTexture());
    }
    Mark(&RenderPassTimes::effects);

    // The canvases this camera shows: world-space ones on its layers, then its own canvases.
    for (const auto& [canvas, list] : canvases) {
      if (list->renderMode == RenderMode::WorldSpace && Visible(camera, canvas->gameObject()))
        DrawUi(*list, viewProj, size, true);
    }
    for (const auto& [canvas, list] : canvases) {
      if (list->renderMode == RenderMode::ScreenSpaceCamera && list->camera.get() == &camera) {
        DrawUi(*list, viewProj, size, true);
        if (DrawStages(*canvas, size, true))
          glViewport(vx, vy, vw, vh);
      }
    }
    glDepthMask(GL_TRUE);
    Mark(&RenderPassTimes::cameraUi);
  }

  // What one mesh pass sees: its space, the projection from there and the light in it.
  struct MeshView {
    /// The pass's space to clip space.
    glm::mat4 viewProj{1.0f};
    /// World to the pass's space; none when the pass draws in world space.
    std::optional<glm::mat4> fromWorld;
    // Given in the pass's space, like the light direction: in world space for a camera, in stage
    // space for a stage. Fog and sorting measure from here.
    glm::vec3 eye{0.0f};
    /// Transparent meshes ordered by depth along this axis; by distance from the eye without.
    std::optional<glm::vec3> sortAxis;
    glm::vec3 lightDir{0.0f, -1.0f, 0.0f};
    bool fog = false;
  };

  // The light's direction of travel, which the shader negates to get the direction towards the
  // light. Without a sun it points straight down; that has no visible effect, as SetMeshUniforms
  // then sends black light and just the ambient part remains.
  static glm::vec3 SunDirection() {
    const Light* sun = Light::sun();
    return sun ? sun->direction() : glm::vec3(0.0f, -1.0f, 0.0f);
  }

  // Uniform values belong to a program, so both mesh programs get the view's values before
  // anything is sorted. Batches, lines and particles can then switch programs without sending them
  // again.
  void SetMeshUniforms(const MeshView& view) {
    const RenderSettings& settings = RenderSettings::Get();
    const Light* sun = Light::sun();
    const glm::vec3 lightColor =
        sun ? glm::vec3(ToVec(sun->color)) * sun->intensity : glm::vec3(0.0f);
    for (const Program* p : {&lit_, &unlit_}) {
      glUseProgram(p->id);
      glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
      glUniform3fv(p->cameraPos, 1, glm::value_ptr(view.eye));
      glUniform3f(p->fog, settings.fogStartDistance, settings.fogEndDistance,
                  view.fog ? 1.0f : 0.0f);
      glUniform3f(p->fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
      glUniform1i(p->texture, 0);
      if (p == &lit_) {
        glUniform3fv(p->lightDir, 1, glm::value_ptr(view.lightDir));
        glUniform3fv(p->lightColor, 1, glm::value_ptr(lightColor));
        glUniform3f(p->ambient, settings.ambientLight.r, settings.ambientLight.g,
                    settings.ambientLight.b);
      }
    }
  }

  // The live mesh renderers among `renderers` that `accept` takes and the view's frustum holds,
  // opaque ones first. Leaves the mesh programs set up for the view.
  void DrawMeshes(const MeshView& view, const std::vector<MeshRenderer*>& renderers,
                  const std::function<bool(const MeshRenderer&)>& accept) {
    SetMeshUniforms(view);
    // World bounds are tested directly, so a stage's world-to-stage matrix is folded into the
    // planes rather than applied to each box.
    const Frustum frustum(view.fromWorld ? view.viewProj * *view.fromWorld : view.viewProj);
    std::vector<MeshDraw>& opaque = opaque_;
    std::vector<MeshDraw>& transparent = transparent_;
    opaque.clear();
    transparent.clear();
    for (MeshRenderer* mr : renderers) {
      if (!mr->isActiveAndEnabled() || !mr->mesh || (accept && !accept(*mr)))
        continue;
      // Counted per pass, so one object outside the views of two cameras adds two.
      if (!frustum.Sees(mr->worldBounds())) {
        ++stats_.culled;
        continue;
      }
      if (camera_ != nullptr && RenderScene::Get().viewWatchers > 0)
        TellViewWatchers(*mr, *camera_);
      GpuMesh* gpu = Upload(*mr->mesh);
      if (gpu == nullptr || gpu->indexCount == 0)
        continue;
      // Read after the watchers were told, because they may have moved the object; the matrix
      // therefore shows its new place, though the culling test used the old one.
      glm::mat4 model = mr->transform().localToWorldMatrix();
      if (view.fromWorld)
        model = *view.fromWorld * model;
      // Measured to the model's origin, the translation column, and not to the centre of its
      // bounds. For an offset of (3, 0, 4) the distance is 5, while sorting along the z axis gives
      // 4.
      const glm::vec3 offset = glm::vec3(model[3]) - view.eye;
      const float distance = view.sortAxis ? glm::dot(offset, *view.sortAxis) : glm::length(offset);
      (mr->material.transparent ? transparent : opaque)
          .push_back({&mr->material, gpu, model, distance});
    }
    if (camera_ != nullptr) {
      // Queued meshes carry no renderer, so they skip the frustum test and the watchers and obey
      // just the layer mask. A layer outside 0 to 31 is drawn by every camera, the same rule as in
      // Visible.
      for (const QueuedMesh& q : RenderScene::Get().queued) {
        if (!q.mesh ||
            (q.layer >= 0 && q.layer <= 31 && (camera_->cullingMask & (1 << q.layer)) == 0))
          continue;
        GpuMesh* gpu = Upload(*q.mesh);
        if (gpu == nullptr || gpu->indexCount == 0)
          continue;
        const glm::vec3 offset = glm::vec3(q.model[3]) - view.eye;
        const float distance =
            view.sortAxis ? glm::dot(offset, *view.sortAxis) : glm::length(offset);
        (q.material.transparent ? transparent : opaque)
            .push_back({&q.material, gpu, q.model, distance});
      }
    }
    // Opaque: copies of one mesh with one texture and shader drawn together, the groups near
    // to far by their nearest copy (the depth test then skips hidden pixels), copies within a
    // group near to far. Transparent: far to near, neighbours that share a mesh merged.
    std::sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.material->lit != b.material->lit)
        return a.material->lit;
      if (a.gpu != b.gpu)
        return a.gpu < b.gpu;
      if (a.material->texture != b.material->texture)
        return a.material->texture < b.material->texture;
      return a.distance < b.distance;
    });
    // The stable sort keeps meshes at equal distance in the order they were gathered, so their
    // blending does not change from frame to frame.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    meshBatches_.clear();
    Group(opaque);
    // Within a group the nearest copy comes first, so comparing the first draws compares the
    // groups by their nearest copy. Lit groups stay ahead of unlit ones, which keeps program
    // switches down. `first` must still index `opaque` here; it is rewritten further down.
    std::sort(meshBatches_.begin(), meshBatches_.end(),
              [&](const MeshBatch& a, const MeshBatch& b) {
                const MeshDraw& da = opaque[a.first];
                const MeshDraw& db = opaque[b.first];
                if (da.material->lit != db.material->lit)
                  return da.material->lit;
                return da.distance < db.distance;
              });
    const size_t opaqueBatches = meshBatches_.size();
    Group(transparent);
    // Every copy of the pass in one stream, in batch order.
    instances_.clear();
    for (size_t b = 0; b < meshBatches_.size(); ++b) {
      MeshBatch& batch = meshBatches_[b];
      const std::vector<MeshDraw>& draws = b < opaqueBatches ? opaque : transparent;
      // `first` changes its meaning here, from an index into the draws to one into the instance
      // stream. Say the sorted opaque batches are (first 3, count 2) and (first 0, count 3),
      // followed by one transparent batch of 1: they now start at 0, 2 and 5.
      const size_t first = instances_.size();
      for (size_t i = batch.first; i < batch.first + batch.count; ++i)
        instances_.push_back(Instance(draws[i]));
      batch.first = first;
    }
    if (!instances_.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance));
      if (bytes > instanceCapacity_) {
        // Grows to at least double, so a slowly growing scene does not resize each frame: with
        // room for 80 KB, a need of 100 KB makes it 160 KB. Either branch gives the buffer fresh
        // storage, so draws already issued from an earlier pass keep their data.
        instanceCapacity_ = std::max<GLsizeiptr>(bytes, 2 * instanceCapacity_);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
      } else {
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);  // orphaned
      }
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (size_t b = 0; b < opaqueBatches; ++b)
      DrawBatch(meshBatches_[b]);
    if (camera_ != nullptr)
      Mark(&RenderPassTimes::opaque);
    glEnable(GL_BLEND);
    // Transparent meshes are tested against the opaque depth but write none, so a near one cannot
    // cut out another that is blended with it. The mask stays off on return, and callers depend on
    // that or set it themselves.
    glDepthMask(GL_FALSE);
    for (size_t b = opaqueBatches; b < meshBatches_.size(); ++b)
      DrawBatch(meshBatches_[b]);
    if (camera_ != nullptr)
      Mark(&RenderPassTimes::transparent);
  }

  // Runs of `draws` that one instanced call can draw: the same mesh, texture and shader.
  void Group(const std::vector<MeshDraw>& draws) {
    // Merges neighbours without reordering them, which keeps the far-to-near order of transparent
    // draws. Meshes A, A, B, A give three batches, (0, 2), (2, 1) and (3, 1): the last A may not
    // join the first two, since B belongs between them. Tint and tiling may differ within a batch
    // because they travel per instance.
    for (size_t i = 0; i < draws.size();) {
      size_t j = i + 1;
      while (j < draws.size() && draws[j].gpu == draws[i].gpu &&
             draws[j].material->texture == draws[i].material->texture &&
             draws[j].material->lit == draws[i].material->lit)
        ++j;
      meshBatches_.push_back({i, j - i, draws[i].gpu, draws[i].material});
      i = j;
    }
  }

  static MeshInstance Instance(const MeshDraw& d) {
    const Material& m = *d.material;
    MeshInstance out;
    out.model = d.model;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. A
    // model stretched by 2 along x scales the x part of its normals by 0.5; the lit shader
    // normalises the result.
    out.normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    out.tint = ToVec(m.color);
    out.texST = {m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y};
    return out;
  }

  // ---- UI model stages ----------------------------------------------------------------------

  struct StageDraw {
    UiModelStage::View view;
    std::vector<MeshRenderer*> meshes;
    std::vector<LineRenderer*> lines;
  };

  // This frame's stages and what the world passes leave out; nothing to do without stages.
  void PrepareStages(glm::ivec2 size) {
    staged_.clear();
    stages_.clear();
    RenderScene::Get().stages.ForEachLive([&](UiModelStage& stage) {
      if (!stage.gameObject().activeInHierarchy())
        return;  // nothing under it is active either
      StageDraw draw;
      // The models are collected before the view is asked for, so a stage without a view this
      // frame still keeps its models out of the world passes; they are then not drawn at all.
      stage.CollectModels(draw.meshes, staged_, &draw.lines);
      if (std::optional<UiModelStage::View> view = stage.CurrentView(size)) {
        draw.view = *view;
        stages_.push_back(std::move(draw));
      }
    });
    // Staged looks components up by binary search, so this sort must come before the first camera.
    // std::less gives a total order even for pointers to unrelated objects.
    std::sort(staged_.begin(), staged_.end(), std::less<>());
  }

  bool Staged(const Component& component) const {
    return !staged_.empty() &&
           std::binary_search(staged_.begin(), staged_.end(), &component, std::less<>());
  }

  // The models of the stages on `canvas`, each clipped to its rectangle over a depth buffer
  // cleared there; true when any drew (the viewport is then the whole screen).
  bool DrawStages(const Canvas& canvas, glm::ivec2 size, bool depthTestedAfter) {
    bool drew = false;
    for (const StageDraw& stage : stages_) {
      if (stage.view.canvas != &canvas)
        continue;
      const Rect& r = stage.view.rect;
      // The rectangle is rounded outwards so that partly covered pixels are included: an x of 10.4
      // with width 5.2 becomes 10 to 16. The far edges are clamped to no less than the near ones,
      // so a rectangle off the screen comes out empty and is skipped.
      const GLint x = std::clamp(static_cast<GLint>(std::floor(r.x)), 0, size.x);
      const GLint y = std::clamp(static_cast<GLint>(std::floor(r.y)), 0, size.y);
      const GLint x1 = std::clamp(static_cast<GLint>(std::ceil(r.x + r.width)), x, size.x);
      const GLint y1 = std::clamp(static_cast<GLint>(std::ceil(r.y + r.height)), y, size.y);
      if (x1 <= x || y1 <= y)
        continue;
      drew = true;
      glViewport(0, 0, size.x, size.y);
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, x1 - x, y1 - y);
      // DrawUi leaves depth writing off, and glClear would then leave the depth buffer alone.
      // Clearing inside the scissor puts the models in front of whatever the world drew there.
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      MeshView view;
      view.viewProj = stage.view.viewProjection;
      view.fromWorld = stage.view.worldToStage;
      view.eye = stage.view.eye;
      // Just the rotation and scale part applies to a direction. Normalising removes the scale,
      // which would otherwise brighten or dim the models.
      view.lightDir = glm::normalize(glm::mat3(stage.view.worldToStage) * SunDirection());
      DrawMeshes(view, stage.meshes, nullptr);
      DrawStageLines(stage);
      if (depthTestedAfter) {
        // Later camera canvases test depth; the models' depths mean nothing to them.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
    }
    return drew;
  }

  // A stage's lines over its models: their ribbons face the stage's eye and are drawn in the
  // stage's space (the mesh programs are still set up for its view).
  void DrawStageLines(const StageDraw& stage) {
    if (stage.lines.empty())
      return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(unlit_.id);
    streamModel_ = stage.view.worldToStage;
    // The stage's eye lies in stage space, while AppendQuads is given a world position to build
    // ribbons from. The inverse brings the eye to the world, and streamModel_ then carries the
    // finished quads into the stage's space.
    const glm::vec3 eye =
        glm::vec3(glm::inverse(stage.view.worldToStage) * glm::vec4(stage.view.eye, 1.0f));
    for (const LineRenderer* line : stage.lines) {
      batch_.Clear();
      line->AppendQuads(eye, batch_);
      DrawStream(batch_, line->texture ? *line->texture : *white_);
    }
    glDepthMask(GL_TRUE);
  }

  // ---- draw calls ---------------------------------------------------------------------------

  // With pass timing on: waits for the GPU and adds the time since the last mark to `pass`.
  void Mark(double RenderPassTimes::*pass) {
    // Times add up, so passes repeated for several cameras share one total. Waiting for the GPU at
    // each mark stops it from working ahead, so timed frames run slower than untimed ones.
    if (!passTiming_)
      return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    stats_.passes.*pass += std::chrono::duration<double>(now - passStart_).count();
    passStart_ = now;
  }

  // Widgets that act only while seen; they may move the object they are told about.
  static void TellViewWatchers(const MeshRenderer& mr, Camera& camera) {
    GameObject& object = mr.gameObject();
    // The loop goes by index and reads the size each time, because a watcher may add or remove
    // components, which would invalidate an iterator.
    for (size_t i = 0; i < object.components().size(); ++i) {
      Component* c = object.components()[i].get();
      if (c == nullptr || !c->isActiveAndEnabled())
        continue;
      if (auto* watcher = dynamic_cast<IViewWatcher*>(c))
        watcher->OnWillRenderObject(camera);
    }
  }

  static bool Visible(const Camera& camera, const GameObject& object) {
    const int layer = object.layer();
    // With a mask of 5, bits 0 and 2 are set, so layer 2 is drawn and layer 1 is not. Layers
    // outside 0 to 31 have no bit and are drawn; testing the range first also avoids an invalid
    // shift.
    return layer < 0 || layer > 31 || (camera.cullingMask & (1 << layer)) != 0;
  }

  void DrawBatch(const MeshBatch& batch) {
    const Material& m = *batch.material;
    glUseProgram((m.lit ? lit_ : unlit_).id);
    Bind(m.texture ? *m.texture : *white_);
    glBindVertexArray(batch.gpu->vao);
    // Done for each batch, since the vertex array still holds the pointers of the mesh's previous
    // draw, which may have started elsewhere in the stream.
    PointInstances(instanceVbo_, batch.first);
    glDrawElementsInstanced(GL_TRIANGLES, batch.gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++stats_.drawCalls;
    stats_.triangles +=
        static_cast<int64_t>(batch.gpu->indexCount / 3) * static_cast<int64_t>(batch.count);
  }

  // Replaces the whole contents of both stream buffers, so a caller must issue its draws before
  // the next upload. Binding the vertex array first matters: it selects the index buffer that the
  // second glBufferData call fills.
  void StreamUpload(const void* vertices, size_t vertexBytes, const uint32_t* indices,
                    size_t indexCount) {
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)),
                 indices, GL_STREAM_DRAW);
    // Streams carry no normals; the lit shader never draws them.
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
  }

  // Expects the caller to have bound the unlit program, set the blend and depth state and chosen
  // streamModel_. An empty batch costs no draw call.
  void DrawStream(const BillboardBatch& batch, const Texture2D& texture) {
    if (batch.empty())
      return;
    StreamUpload(batch.vertices.data(), batch.vertices.size() * sizeof(BillboardVertex),
                 batch.indices.data(), batch.indices.size());
    SetPlainInstance(streamModel_);
    Bind(texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(batch.indices.size() / 3);
  }

  // Uploads the list once and draws its batches in order, so later ones blend over earlier ones.
  // It sets the state it needs itself, whatever pass came before, and leaves the scissor off.
  // Depth is tested for canvases shown by a camera but not written.
  void DrawUi(const UiDrawList& list, const glm::mat4& matrix, glm::ivec2 size, bool depthTest) {
    if (list.empty())
      return;
    glUseProgram(ui_.id);
    glUniformMatrix4fv(ui_.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(ui_.texture, 0);
    if (depthTest) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    StreamUpload(list.vertices.data(), list.vertices.size() * sizeof(UiVertex), list.indices.data(),
                 list.indices.size());
    for (const UiBatch& batch : list.batches) {
      // A range that runs past the index data is skipped rather than read by the GPU: with 10
      // indices, a batch starting at 6 with 6 of them would end at 12.
      if (batch.indexCount == 0 ||
          static_cast<size_t>(batch.firstIndex) + batch.indexCount > list.indices.size())
        continue;
      if (batch.clip) {
        const Rect& c = *batch.clip;
        // Clip rectangles are in pixels of the whole target, not of the camera's viewport, and are
        // widened to whole pixels in the same way as those of the stages.
        const GLint x = std::clamp(static_cast<GLint>(std::floor(c.x)), 0, size.x);
        const GLint y = std::clamp(static_cast<GLint>(std::floor(c.y)), 0, size.y);
        const GLint x1 = std::clamp(static_cast<GLint>(std::ceil(c.x + c.width)), x, size.x);
        const GLint y1 = std::clamp(static_cast<GLint>(std::ceil(c.y + c.height)), y, size.y);
        if (x1 <= x || y1 <= y)
          continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, x1 - x, y1 - y);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      Bind(batch.texture ? *batch.texture : *white_);
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
      ++stats_.drawCalls;
      stats_.triangles += batch.indexCount / 3;
    }
    glDisable(GL_SCISSOR_TEST);
  }

  // ---- uploads ------------------------------------------------------------------------------

  // The GPU copy of a slot, if it belongs to this renderer.
  template <class T>
  T* Owned(const std::shared_ptr<void>& slot) const {
    // The slot has no type, so T must match the kind of resource it hangs on. An object made by
    // another renderer, or released by one that has ended, has a different or expired owner; null
    // is returned for it and the caller makes a new copy.
    if (!slot)
      return nullptr;
    auto* object = static_cast<T*>(slot.get());
    return object->owner.lock() == shared_ ? object : nullptr;
  }

  // Makes the texture current on unit 0, first creating or refreshing its GPU copy as needed. It
  // can be called before each draw, because pixels are sent again just when the version has
  // changed. Binding comes before the uploads and settings, as those act on the bound texture.
  void Bind(const Texture2D& texture) {
    auto* gpu = Owned<GpuTexture>(texture.gpu);
    if (gpu == nullptr) {
      auto made = std::make_shared<GpuTexture>(shared_);
      gpu = made.get();
      texture.gpu = std::move(made);
      texture.gpuVersion = 0;
    }
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    if (texture.gpuVersion != texture.version()) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // A change of content at the same size reuses the existing storage; a new size, including
      // the first upload, allocates it again.
      if (gpu->width == texture.width() && gpu->height == texture.height()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, texture.pixels().data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.pixels().data());
        gpu->width = texture.width();
        gpu->height = texture.height();
        // Just sorts the texture into the right total in memory(); it has no effect on drawing.
        gpu->fontAtlas = texture.name.starts_with("Font ");
      }
      texture.gpuVersion = texture.version();
    }
    // The first pass through here is needed even when the settings equal the defaults above: GL's
    // initial minifying filter expects mipmaps, and a texture without them would not sample
    // properly.
    if (!gpu->configured || gpu->filter != texture.filter || gpu->wrap != texture.wrap) {
      const GLint f = texture.filter == Texture2D::Filter::Point ? GL_NEAREST : GL_LINEAR;
      const GLint w = texture.wrap == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
      gpu->filter = texture.filter;
      gpu->wrap = texture.wrap;
      gpu->configured = true;
    }
  }

  // Returns the mesh's GPU copy, refilled if its version has changed. The result can be a copy
  // with an index count of 0, which callers must skip. The slot owns the copy, so the pointer
  // lasts as long as the mesh keeps it.
  GpuMesh* Upload(const Mesh& mesh) {
    auto* gpu = Owned<GpuMesh>(mesh.gpu);
    if (gpu != nullptr && mesh.gpuVersion == mesh.version())
      return gpu;
    if (gpu == nullptr) {
      auto made = std::make_shared<GpuMesh>(shared_);
      gpu = made.get();
      mesh.gpu = std::move(made);
    }
    // Recorded before the check, so a mesh that fails is reported once per version and not on
    // every frame; it is tried again when the mesh changes.
    mesh.gpuVersion = mesh.version();
    gpu->indexCount = 0;
    std::string problem;
    if (!mesh.Validate(&problem)) {
      Log::Error("[Render] " + problem + "; not drawn");
      return gpu;
    }
    const auto& pos = mesh.positions();
    std::vector<glm::vec3> computed;
    const std::vector<glm::vec3>* normals = &mesh.normals();
    // Missing data gets a neutral value: normals are computed from the triangles, texture
    // coordinates become 0 and colours white. Arrays that are present are read with the position's
    // index, so they must be as long as the positions.
    if (normals->empty()) {
      computed = Mesh::SmoothNormals(pos, mesh.indices());
      normals = &computed;
    }
    std::vector<MeshVertex> vertices(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
      vertices[i] = {pos[i], (*normals)[i], mesh.uvs().empty() ? glm::vec2(0.0f) : mesh.uvs()[i],
                     mesh.colors().empty() ? glm::u8vec4(255) : mesh.colors()[i]};
    }
    // Bound before the index buffer, whose binding is stored in it. It is unbound again at the end
    // so that later buffer bindings cannot alter this mesh.
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // The attributes are switched on once here, and the pointers get a valid buffer to start from;
    // DrawBatch moves them to the right instances before each draw.
    EnableInstances();
    PointInstances(instanceVbo_, 0);
    glBindVertexArray(0);
    gpu->indexCount = static_cast<GLsizei>(mesh.indices().size());
    // The figure that memory() adds up. With 36-byte vertices, a cube of 24 vertices and 36
    // indices takes 864 + 144 = 1008 bytes.
    gpu->bytes = static_cast<int64_t>(vertices.size() * sizeof(MeshVertex) +
                                      mesh.indices().size() * sizeof(uint32_t));
    return gpu;
  }

  // Held by reference, so the window has to outlive the renderer's use of it. The destructor does
  // not touch it and relies on the shared block to know whether the context remains.
  Window& window_;
  std::shared_ptr<GlShared> shared_;
  Program lit_, unlit_, ui_;
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  // The size the offscreen storage was made for, zero while there is none. It is kept apart from
  // frameSize_, which is the size of the last frame that was finished.
  glm::ivec2 fboSize_{0};
  glm::ivec2 frameSize_{0};
  bool hasFrame_ = false;
  /// The camera of the world pass being drawn (none for model stages).
  Camera* camera_ = nullptr;
  std::shared_ptr<Texture2D> white_;
  // Scratch space for one line or particle system at a time; it is cleared before each is appended
  // and sent off by DrawStream at once.
  BillboardBatch batch_;
  // Reused by every mesh pass, so a steady frame allocates none of them again.
  std::vector<MeshDraw> opaque_, transparent_;
  std::vector<Canvas*> drawnCanvases_;
  // The lists belong to their canvases; these pointers are for the frame being drawn and are
  // gathered anew by the next DrawFrame.
  std::vector<std::pair<Canvas*, const UiDrawList*>> canvases_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleSystem*> particles_;
  std::vector<MeshBatch> meshBatches_;
  std::vector<MeshInstance> instances_;
  GLuint instanceVbo_ = 0;
  // In bytes, the room last allocated for the instance stream. It grows and does not shrink.
  GLsizeiptr instanceCapacity_ = 0;
  // The model matrix for streamed quads: identity in the world pass, the world-to-stage matrix
  // while a stage's lines are drawn.
  glm::mat4 streamModel_{1.0f};
  std::vector<StageDraw> stages_;
  // Sorted: the meshes, lines and particle systems under stages.
  std::vector<const Component*> staged_;
  RenderStats stats_;
  bool passTiming_ = false;
  std::chrono::steady_clock::time_point passStart_;
  bool videoMemoryKnown_ = false;
};

}  // namespace

// The context is made current first, since Init consists of GL calls. On failure the reason is
// logged, and copied to `error` if the caller gave one; null is returned, and the half-built
// renderer frees its GL objects as it goes out of scope.
std::unique_ptr<Renderer> CreateGlRenderer(Window& window, std::string* error) {
  window.MakeCurrent();
  auto renderer = std::make_unique<GlRenderer>(window);
  std::string why;
  if (!renderer->Init(&why)) {
    Log::Error("[Render] The GL renderer cannot start: " + why);
    if (error != nullptr)
      *error = why;
    return nullptr;
  }
  return renderer;
}

}  // namespace Platform
