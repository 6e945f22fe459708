#pragma once
// Private to the renderer: sources of the built-in shaders. Each body compiles as GLSL 330 core and as
// GLSL ES 300; only the preamble differs (Preamble()).

namespace engine::gl {

/// "#version 330 core" or "#version 300 es" with default precisions.
const char* Preamble(bool gles);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kColorVertex;
extern const char* const kColorFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

/// Most point and spot lights one draw takes.
inline constexpr int kMaxLights = 16;

}  // namespace engine::gl
