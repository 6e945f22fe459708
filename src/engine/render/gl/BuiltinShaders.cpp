/*
 * Holds the GLSL bodies for lit surfaces, shadow depth, vertex-coloured geometry and sky, plus the
 * version text that must precede them. The lit and coloured vertex stages pass on world positions,
 * from which their fragment stages measure fog. Both carry the same FogFactor text, so change them
 * together or fog will differ between surfaces and particles. The sky needs no vertex attributes:
 * gl_VertexID 0, 1 and 2 give corners (-1, -1), (3, -1) and (-1, 3), one triangle that covers the
 * screen.
 */
#include "engine/render/gl/BuiltinShaders.h"

namespace engine::gl {

// GLSL ES demands its version line at the very start, so this text goes ahead of defines and body.
// ES fragment shaders have no default precision for float or sampler2DShadow, so leaving those
// lines out stops the lit shader from compiling.
const char* Preamble(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// ---- lit surfaces: sun with shadow map, hemisphere ambient, point and spot lights, fog ----------

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec2 uTiling;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV * uTiling;
  vColor = aColor;
  vShadowPos = uShadowMatrix * wp;
  gl_Position = uViewProj * wp;
}
)";

// The light arrays hold 16 entries and the loop stops there, so change them together with
// kMaxLights. Light fades to zero at its range: halfway, x = 0.5 gives 0.9375 squared over 3,
// about 0.29. Type above 0.5 adds a cone, fading from the inner cosine to the outer one in
// uLightDirCos.w. Points outside the shadow map count as lit; inside, nine comparisons are
// averaged, with a bias that grows from 0.0008 to 0.0033 as the surface turns from the sun. Back
// faces flip their normal, so both sides take light. Smoothness 0.5 gives shininess 64.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uMetallic;
uniform float uSmoothness;
uniform int uUnlit;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform int uShadowsOn;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform int uLightCount;
uniform vec4 uLightPosRange[16];
uniform vec4 uLightColorType[16];
uniform vec4 uLightDirCos[16];
uniform float uLightInnerCos[16];
uniform int uFogMode;
uniform vec4 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

float SunShadow(vec3 n, vec3 l) {
  if (uShadowsOn == 0) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = clamp(1.0 - dot(n, l), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * slope;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return lit / 9.0;
}

float FogFactor(float d) {
  if (uFogMode == 0) return 1.0;
  if (uFogMode == 1) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
  if (uFogMode == 2) return clamp(exp(-uFogParams.x * d), 0.0, 1.0);
  float k = uFogParams.x * d;
  return clamp(exp(-k * k), 0.0, 1.0);
}

void main() {
  vec4 base = uColor * vColor;
  if (uHasTexture != 0) base *= texture(uTexture, vUV);
  if (uUnlit != 0) {
    vec3 c = base.rgb + uEmission;
    float f = FogFactor(distance(vWorldPos, uCameraPos));
    fragColor = vec4(mix(uFogColor.rgb, c, f), base.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 albedo = base.rgb * (1.0 - uMetallic);
  vec3 specColor = mix(vec3(0.04), base.rgb, uMetallic);
  float shininess = exp2(10.0 * uSmoothness + 1.0);
  float specScale = (shininess + 8.0) / 25.0 * uSmoothness;

  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = albedo * ambient + specColor * ambient * 0.25 * uSmoothness;

  float ndl = max(dot(n, uToSun), 0.0);
  if (ndl > 0.0) {
    float shadow = mix(1.0, SunShadow(n, uToSun), uShadowStrength);
    vec3 h = normalize(uToSun + v);
    float specular = pow(max(dot(n, h), 0.0), shininess) * specScale;
    color += (albedo + specColor * specular) * uSunColor * ndl * shadow;
  }

  for (int i = 0; i < 16; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPosRange[i].xyz - vWorldPos;
    float d = length(toLight);
    float range = uLightPosRange[i].w;
    if (d >= range) continue;
    vec3 l = toLight / max(d, 1e-4);
    float x = d / range;
    float atten = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    atten = atten * atten / (1.0 + 8.0 * x * x);
    if (uLightColorType[i].w > 0.5) {
      float cd = dot(-l, uLightDirCos[i].xyz);
      atten *= smoothstep(uLightDirCos[i].w, uLightInnerCos[i], cd);
    }
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0 || atten <= 0.0) continue;
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), shininess) * specScale;
    color += (albedo + specColor * specular) * uLightColorType[i].rgb * nl * atten;
  }

  color += uEmission;
  float f = FogFactor(distance(vWorldPos, uCameraPos));
  fragColor = vec4(mix(uFogColor.rgb, color, f), base.a);
}
)";

// ---- shadow map depth ---------------------------------------------------------------------------

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The colour is a constant; the depth comes from gl_Position through rasterisation, with no code
// here.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// ---- vertex-coloured geometry: particles, trails, debug lines ------------------------------------

const char* const kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUV;
out vec3 vWorldPos;
void main() {
  vColor = aColor;
  vUV = aUV;
  vWorldPos = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A texture takes precedence: the round shape of uMode 1 applies only without one. Halfway to the
// rim r = 0.5, k = 0.75 and alpha is scaled by 0.5625. Nearly clear fragments are discarded, so
// they write neither colour nor depth. FogFactor is the share of colour that survives: in mode 1,
// with uFogParams.y = 10 and z = 50, distance 30 leaves half. Additive colour is dimmed rather
// than mixed, because mixing would add the fog colour once more for every layer.
const char* const kColorFragment = R"(
in vec4 vColor;
in vec2 vUV;
in vec3 vWorldPos;
uniform int uMode;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec4 uFogColor;
uniform vec3 uFogParams;
uniform int uAdditive;
out vec4 fragColor;
float FogFactor(float d) {
  if (uFogMode == 0) return 1.0;
  if (uFogMode == 1) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
  if (uFogMode == 2) return clamp(exp(-uFogParams.x * d), 0.0, 1.0);
  float k = uFogParams.x * d;
  return clamp(exp(-k * k), 0.0, 1.0);
}
void main() {
  vec4 c = vColor;
  if (uHasTexture != 0) c *= texture(uTexture, vUV);
  else if (uMode == 1) {
    // Soft round particle: full in the middle, gone at the rim with no edge to see (squared, so that a
    // stack of puffs at one place, as a spinning tyre lays them, does not show as a hard disc).
    float r = length(vUV * 2.0 - 1.0);
    float k = clamp(1.0 - r * r, 0.0, 1.0);
    c.a *= k * k;
  }
  if (c.a <= 0.003) discard;
  float f = FogFactor(distance(vWorldPos, uCameraPos));
  if (uAdditive != 0) c.rgb *= f;
  else c.rgb = mix(uFogColor.rgb, c.rgb, f);
  fragColor = c;
}
)";

// ---- sky gradient with a sun disc ----------------------------------------------------------------

const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // View rays interpolate linearly across the screen; only their length needs fixing per pixel.
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Below the horizon the factor 4 reaches the full ground colour at y = -0.25; at y = -0.0625 the
// square root of 0.25 gives an even mix. The sun disc is full within 0.8 of uSunSize, an angle in
// radians, and fades out at uSunSize. Cosines shrink as angles grow, so the larger angle supplies
// the lower smoothstep edge. The test for a positive size matters because equal edges leave
// smoothstep undefined. The glow adds at most a quarter of the sun colour, and step() cuts disc
// and glow off below y = -0.05.
const char* const kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDir);
  float y = dir.y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.6))
                    : mix(uHorizon, uGround, pow(clamp(-y * 4.0, 0.0, 1.0), 0.5));
  if (uSunSize > 0.0) {
    float cosA = dot(dir, uToSun);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.8), cosA);
    float glow = pow(max(cosA, 0.0), 24.0) * 0.25;
    c += uSunColor * (disc + glow) * step(0.0, y + 0.05);
  }
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace engine::gl
