// The thread shaders: each segment instance is a quad along the stitch,
// shaded as a flattened thread of two twisted plies with a soft shadow,
// satin sheen and ends sunk into the fabric. Widths and positions are in
// device pixels; the twist runs in millimetres so it stays put while zooming.
//
// The quad reaches half the drawn width past each end, so the cap is a half
// disc and a zero-length stitch is a round dot.

export const THREAD_VERTEX = `#version 300 es
layout(location = 0) in vec2 aQuad;
layout(location = 1) in vec4 aSeg;
layout(location = 2) in vec3 aCol;
layout(location = 3) in float aDepth;
uniform vec2 uResolution;
uniform float uScale;
uniform vec2 uTranslate;
uniform float uWidth;
uniform vec2 uShift;
// The first instance of a drawn range, so each stitch keeps its own shade.
uniform int uFirst;
out vec2 vLocal;
out vec3 vCol;
out float vLen;
out float vSlim;
out vec2 vMm;
out float vJitter;
void main() {
  float h = fract(sin(float(gl_InstanceID + uFirst) * 12.9898) * 43758.5453);
  vJitter = 0.97 + 0.06 * h;
  vec2 a = aSeg.xy * uScale + uTranslate;
  vec2 b = aSeg.zw * uScale + uTranslate;
  float len = length(b - a);
  vec2 t = len > 0.0 ? (b - a) / len : vec2(1.0, 0.0);
  vec2 n = vec2(-t.y, t.x);
  float s = clamp(len / (1.2 * uWidth), 0.5, 1.0);
  vec2 pos = (a + b) * 0.5 + t * aQuad.x * (len + uWidth * s) + n * aQuad.y * uWidth * s + uShift;
  vLocal = aQuad * 2.0;
  vCol = aCol;
  vLen = len;
  vSlim = s;
  vec2 mm = (pos - uTranslate - uShift) / uScale;
  vMm = vec2(dot(mm, t), dot(mm, n));
  vec2 clip = pos / uResolution * 2.0 - 1.0;
  gl_Position = vec4(clip.x, -clip.y, 1.0 - 2.0 * aDepth, 1.0);
}
`;

export const THREAD_FRAGMENT = `#version 300 es
precision highp float;
in vec2 vLocal;
in vec3 vCol;
in float vLen;
in float vSlim;
in vec2 vMm;
in float vJitter;
uniform float uWidth;
uniform vec3 uLight;
uniform float uHeight;
uniform float uTwist;
uniform float uTwistMm;
uniform float uPlyOffset;
uniform float uGloss;
uniform float uCoverage;
uniform float uFineness;
uniform float uDetail;
uniform bool uShadowPass;
out vec4 outColor;
const float PI = 3.14159265;
void main() {
  float halfLen = (vLen + uWidth * vSlim) * 0.5;
  float along = abs(vLocal.x) * halfLen;
  float over = max(0.0, along - vLen * 0.5);
  float r = sqrt(vLocal.y * vLocal.y + pow(over / (uWidth * 0.5 * vSlim + 0.0001), 2.0));
  if (uShadowPass) {
    if (r > 1.08) discard;
    float a = 0.22 * smoothstep(1.08, 0.4, r) * uCoverage;
    outColor = vec4(0.0, 0.0, 0.0, a);
    return;
  }
  if (r > 1.0) discard;
  float phase = vMm.x / uTwistMm * 2.0 * PI + vMm.y * 2.4;
  float amp = uPlyOffset * uFineness;
  float rho = mix(1.0, 1.0 - amp, uFineness);
  float best = -1e9;
  float d = 0.0;
  float c = 0.0;
  float slope = 0.0;
  bool hit = false;
  for (int k = 0; k < 2; k++) {
    float ph = phase + float(k) * PI;
    float ck = amp * cos(ph);
    float dk = (vLocal.y - ck) / rho;
    if (abs(dk) > 1.0) continue;
    float hk = sqrt(1.0 - dk * dk) * uHeight * rho + amp * sin(ph) * uHeight;
    if (hk > best) {
      best = hk;
      d = dk;
      c = ck;
      slope = -amp * sin(ph);
      hit = true;
    }
  }
  if (!hit) discard;
  float root = max(sqrt(1.0 - d * d), 0.001);
  vec2 g = normalize(vec2(uHeight * d / root, 1.0));
  vec3 normal = normalize(vec3(slope * 1.6 * uFineness, g.x, g.y));
  float u = clamp(vLocal.x, -1.0, 1.0);
  float profile = 1.0 - 2.0 * smoothstep(-0.55, 0.1, u) + smoothstep(0.55, 1.0, u);
  float longShade = 1.0 - 0.26 * profile;
  vec3 light = normalize(uLight);
  float diffuse = max(dot(normal, light), 0.0);
  vec3 halfway = normalize(light + vec3(0.0, 0.0, 1.0));
  float nh = max(dot(normal, halfway), 0.0);
  float specular = pow(nh, 26.0);
  vec3 specColor = mix(vec3(1.0), vCol, 0.4);
  float kk = 2.0 * PI / max(uTwist, 1.0) * uWidth / 2.0;
  vec3 fibre = normalize(vec3(1.0, slope * kk, c * kk * uHeight));
  float th = dot(fibre, halfway);
  float sheen = pow(sqrt(max(0.0, 1.0 - th * th)), 20.0) * smoothstep(-0.05, 0.40, diffuse);
  float glint = pow(nh, 120.0) * uDetail;
  float plyShade = mix(1.0, 0.68 + 0.32 * (0.5 + 0.5 * clamp(-slope / max(amp, 0.001), -1.0, 1.0)), uFineness);
  float fibres = 1.0 + 0.05 * uFineness * uDetail * sin(d * 14.0 + 2.0 * phase);
  float groove = 1.0 - 0.20 * (1.0 - root) * (0.35 + 0.65 * uDetail);
  float toEnd = halfLen - along;
  float sunk = (1.0 - smoothstep(0.0, 0.55 * uWidth, toEnd)) * uFineness;
  vec3 color = (vCol * (0.20 + mix(0.64, 0.78, uDetail) * diffuse) * longShade * plyShade * fibres * groove * (1.0 - 0.10 * sunk)
    + specColor * (0.12 * specular + 0.64 * sheen + 0.36 * glint) * uGloss * (1.0 - sunk)) * vJitter;
  float shape = smoothstep(1.0, 0.86, r);
  if (shape < 0.22) discard;
  float alpha = shape * uCoverage;
  outColor = vec4(min(color, vec3(1.0)) * alpha, alpha);
}
`;
