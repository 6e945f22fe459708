/*
 * Converts meshes between .glb files and the engine's Mesh through a tinygltf model held in
 * memory. Reading loads the whole file, picks one mesh, copies its accessors into plain float and
 * index arrays, then joins the primitives into one vertex list with a triangle list each. Writing
 * does the reverse, appending all data to a single buffer. Both directions apply the same x
 * negation and index swap, each its own inverse, so a mesh that is written and read back keeps its
 * orientation. Failures are reported through the error string.
 */
#include "engine/render/GltfIO.h"

#include <algorithm>
#include <cmath>

#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <fmt/format.h>

namespace engine {

namespace {

// glTF stores vertex colours as linear light; the engine's colours are display values (sRGB), as
// authored. Alpha is not converted.
float LinearToDisplay(float v) {
  // Clamping first keeps the result within 0..1, so brighter colours are cut to 1. A linear 0.5
  // becomes about 0.735.
  v = std::clamp(v, 0.f, 1.f);
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.f / 2.4f) - 0.055f;
}
// Inverse of LinearToDisplay within 0..1: 0.735 goes back to about 0.5.
float DisplayToLinear(float v) {
  v = std::clamp(v, 0.f, 1.f);
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}


// Checks for the file first so that a missing one gets its own message rather than a parse error.
// Loader warnings are discarded.
bool LoadModel(const std::string& path, tinygltf::Model& model, std::string& error) {
  if (!std::filesystem::exists(path)) {
    error = fmt::format("{}: file not found", path);
    return false;
  }
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  bool ok = loader.LoadBinaryFromFile(&model, &err, &warn, path);
  if (!ok) {
    error = fmt::format("{}: not a readable binary glTF file: {}", path, err.empty() ? "unknown error" : err);
    return false;
  }
  return true;
}

/// Reads `count` elements of `comps` floats from an accessor, converting normalised integers.
bool ReadFloats(const tinygltf::Model& m, int accessorIndex, int comps, std::vector<float>& out, std::string& error) {
  // Indices come from the file, so the accessor, its view and its buffer are each range-checked
  // before being followed.
  if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
    error = "an accessor index is out of range";
    return false;
  }
  const auto& acc = m.accessors[static_cast<size_t>(accessorIndex)];
  int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
  // One missing component is accepted, which lets RGB colours be read as RGBA: with comps 4, three
  // components pass and two fail. More than four, as in the larger matrix types, is refused.
  if (have < comps - 1 || have > 4) {
    error = fmt::format("accessor {} has {} components, expected {}", accessorIndex, have, comps);
    return false;
  }
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(m.bufferViews.size())) {
    error = fmt::format("accessor {} has no buffer view", accessorIndex);
    return false;
  }
  const auto& view = m.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
    error = "a buffer view names a missing buffer";
    return false;
  }
  const auto& buf = m.buffers[static_cast<size_t>(view.buffer)].data;
  int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
  if (compSize <= 0) {
    error = fmt::format("accessor {} has an unknown component type", accessorIndex);
    return false;
  }
  // A byteStride of 0 means the elements are tightly packed, so the step is one element's size.
  size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(compSize * have);
  size_t start = view.byteOffset + acc.byteOffset;
  // The last element needs only its own bytes, not a full stride: three float VEC3s at stride 16
  // need 32 + 12 = 44 bytes. The count test comes first because count - 1 would wrap around at
  // zero.
  if (acc.count > 0 && start + stride * (acc.count - 1) + static_cast<size_t>(compSize * have) > buf.size()) {
    error = fmt::format("accessor {} reads past the end of its buffer", accessorIndex);
    return false;
  }
  // Filling with 1 gives a component that the file lacks, such as alpha, the value 1.
  out.assign(acc.count * static_cast<size_t>(comps), 1.f);
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    for (int c = 0; c < std::min(have, comps); ++c) {
      float v = 0.f;
      const unsigned char* q = p + c * compSize;
      switch (acc.componentType) {
        // Copied bytewise because the address inside the buffer need not be aligned for a float.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = static_cast<float>(*q) / 255.f; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, q, 2);
          v = static_cast<float>(s) / 65535.f;
          break;
        }
        default: error = fmt::format("accessor {} has a component type this reader does not take", accessorIndex); return false;
      }
      out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
    }
  }
  return true;
}

// Widens byte, short or int indices to 32 bits. The values are not checked against the vertex
// count here; ReadMesh does that once it knows the vertices.
bool ReadIndices(const tinygltf::Model& m, int accessorIndex, std::vector<uint32_t>& out, std::string& error) {
  if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size())) {
    error = "an index accessor is out of range";
    return false;
  }
  const auto& acc = m.accessors[static_cast<size_t>(accessorIndex)];
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(m.bufferViews.size())) {
    error = "an index accessor has no buffer view";
    return false;
  }
  const auto& view = m.bufferViews[static_cast<size_t>(acc.bufferView)];
  const auto& buf = m.buffers.at(static_cast<size_t>(view.buffer)).data;
  int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
  size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(size);
  size_t start = view.byteOffset + acc.byteOffset;
  if (size <= 0 || (acc.count > 0 && start + stride * (acc.count - 1) + static_cast<size_t>(size) > buf.size())) {
    error = "an index accessor reads past the end of its buffer";
    return false;
  }
  out.resize(acc.count);
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    switch (acc.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s;
        std::memcpy(&s, p, 2);
        out[i] = s;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
      default: error = "indices must be unsigned bytes, shorts or ints"; return false;
    }
  }
  return true;
}

// Returns -1 for an absent attribute, which callers test to tell optional data from required data.
int Attr(const tinygltf::Primitive& p, const char* name) {
  auto it = p.attributes.find(name);
  return it == p.attributes.end() ? -1 : it->second;
}

}  // namespace

std::vector<std::string> GltfIO::MeshNames(const std::string& path, std::string& error) {
  tinygltf::Model model;
  if (!LoadModel(path, model, error)) return {};
  std::vector<std::string> names;
  for (const auto& m : model.meshes) names.push_back(m.name);
  return names;
}

std::shared_ptr<Mesh> GltfIO::ReadMesh(const std::string& path, const std::string& meshName, std::string& error) {
  tinygltf::Model model;
  if (!LoadModel(path, model, error)) return nullptr;
  if (model.meshes.empty()) {
    error = fmt::format("{}: the file holds no mesh", path);
    return nullptr;
  }
  const tinygltf::Mesh* src = nullptr;
  if (meshName.empty()) {
    src = &model.meshes.front();
  } else {
    // The search does not stop at a match, so the last of several meshes with the same name is
    // taken.
    for (const auto& m : model.meshes)
      if (m.name == meshName) src = &m;
    if (!src) {
      std::string names;
      for (const auto& m : model.meshes) names += (names.empty() ? "" : ", ") + m.name;
      error = fmt::format("{}: no mesh \"{}\" (the file has: {})", path, meshName, names);
      return nullptr;
    }
  }

  std::vector<Vector3> verts, normals;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
  bool anyNormals = false, anyUV = false, anyColor = false;
  std::vector<std::vector<uint32_t>> subs;
  // Accessor index of the vertex set loaded last. Only that set is remembered, so primitives using
  // sets A, B, A load A twice, which costs memory but keeps the indices right.
  int lastPosition = -1;
  uint32_t base = 0;
  for (size_t pi = 0; pi < src->primitives.size(); ++pi) {
    const auto& prim = src->primitives[pi];
    // Prefixes the reason with file, mesh and primitive; its null return lets each check fail in a
    // single statement.
    auto fail = [&](const std::string& what) {
      error = fmt::format("{}: mesh \"{}\" primitive {}: {}", path, src->name, pi, what);
      return nullptr;
    };
    // -1 is the library's value for an unset mode, and glTF's default mode is triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return fail("only triangle lists are supported");
    int pos = Attr(prim, "POSITION");
    if (pos < 0) return fail("no POSITION attribute");
    if (pos != lastPosition) {
      // A new vertex set (primitives that share their attributes share their vertices).
      std::vector<float> p, n, t, c;
      std::string e;
      if (!ReadFloats(model, pos, 3, p, e)) return fail(e);
      size_t count = p.size() / 3;
      int na = Attr(prim, "NORMAL"), ta = Attr(prim, "TEXCOORD_0"), ca = Attr(prim, "COLOR_0");
      if (na >= 0 && !ReadFloats(model, na, 3, n, e)) return fail(e);
      if (ta >= 0 && !ReadFloats(model, ta, 2, t, e)) return fail(e);
      if (ca >= 0 && !ReadFloats(model, ca, 4, c, e)) return fail(e);
      // The loop below indexes all the arrays by the vertex count taken from the positions, so a
      // shorter one would be read past its end.
      if ((na >= 0 && n.size() != count * 3) || (ta >= 0 && t.size() != count * 2) || (ca >= 0 && c.size() != count * 4))
        return fail("attributes of different lengths");
      // File indices count from the start of their own set, so base shifts them into the joined
      // list: if 100 vertices came before, index 5 becomes 105.
      base = static_cast<uint32_t>(verts.size());
      for (size_t i = 0; i < count; ++i) {
        verts.emplace_back(-p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
        // Missing attributes get defaults so that normals, UVs and colours stay parallel to the
        // vertices even when only some primitives have them.
        normals.push_back(na >= 0 ? Vector3(-n[i * 3], n[i * 3 + 1], n[i * 3 + 2]) : Vector3(0, 1, 0));
        uvs.push_back(ta >= 0 ? Vector2(t[i * 2], t[i * 2 + 1]) : Vector2(0));
        colors.push_back(ca >= 0 ? Color(LinearToDisplay(c[i * 4]), LinearToDisplay(c[i * 4 + 1]), LinearToDisplay(c[i * 4 + 2]),
                                         c[i * 4 + 3])
                                 : Color::white());
      }
      // One vertex set with the attribute is enough to hand the whole array to the mesh; the other
      // sets then keep their defaults.
      anyNormals |= na >= 0;
      anyUV |= ta >= 0;
      anyColor |= ca >= 0;
      lastPosition = pos;
    }
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      std::string e;
      if (!ReadIndices(model, prim.indices, idx, e)) return fail(e);
    } else {
      // Without indices the vertices are used in order. The current set is the last one in verts,
      // so its size is verts.size() - base.
      for (uint32_t i = 0; i < verts.size() - base; ++i) idx.push_back(i);
    }
    if (idx.size() % 3 != 0) return fail("the index count is not a multiple of 3");
    for (size_t i = 0; i < idx.size(); i += 3) {
      // With base 100 the triangle 0, 1, 2 is stored as 100, 102, 101.
      uint32_t a = idx[i] + base, b = idx[i + 1] + base, c = idx[i + 2] + base;
      if (a >= verts.size() || b >= verts.size() || c >= verts.size()) return fail("an index names a missing vertex");
      idx[i] = a;
      idx[i + 1] = c;  // reversed order: glTF's counter-clockwise fronts become ours
      idx[i + 2] = b;
    }
    subs.push_back(std::move(idx));
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = src->name;
  mesh->SetVertices(std::move(verts));
  if (anyUV) mesh->SetUVs(std::move(uvs));
  if (anyColor) mesh->SetColors(std::move(colors));
  // A mesh without primitives still gets one sub-mesh.
  mesh->SetSubMeshCount(static_cast<int>(std::max<size_t>(1, subs.size())));
  for (size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(std::move(subs[s]), static_cast<int>(s));
  // Comes after the triangles are set, because recalculating normals needs both vertices and
  // triangles.
  if (anyNormals) mesh->SetNormals(std::move(normals));
  else mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Each non-null mesh becomes one glTF mesh with a node of its own, all in one scene. Vertex data
// is stored once per mesh, and each sub-mesh adds only an index list.
bool GltfIO::WriteMeshes(const std::string& path, const std::vector<const Mesh*>& meshes, std::string& error) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "crumple";
  model.buffers.emplace_back();
  // This reference stays valid only while no further buffer is added to the model.
  auto& data = model.buffers.back().data;
  // Appends raw bytes as a new view and returns its index. Padding to a multiple of 4 keeps the
  // floats and 32-bit indices aligned as glTF requires: after 10 bytes the next view starts at 12.
  auto addView = [&](const void* bytes, size_t size, int target) {
    while (data.size() % 4) data.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = data.size();
    v.byteLength = size;
    v.target = target;
    const auto* b = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), b, b + size);
    model.bufferViews.push_back(v);
    return static_cast<int>(model.bufferViews.size() - 1);
  };
  // Each accessor covers its view from the first byte, so a view holds just one kind of data.
  auto addAccessor = [&](int view, int componentType, int type, size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size() - 1);
  };
  tinygltf::Scene scene;
  for (const Mesh* m : meshes) {
    if (!m) continue;
    size_t n = m->vertices().size();
    std::vector<float> pos, nor, uv, col;
    Vector3 mn(0.f), mx(0.f);
    for (size_t i = 0; i < n; ++i) {
      Vector3 p = m->vertices()[i];
      Vector3 g(-p.x, p.y, p.z);
      // The first vertex seeds both corners; starting from zero would wrongly stretch the box to
      // the origin. The bounds use the negated x, since they must match the stored positions.
      mn = i ? glm::min(mn, g) : g;
      mx = i ? glm::max(mx, g) : g;
      pos.insert(pos.end(), {g.x, g.y, g.z});
    }
    tinygltf::Primitive proto;
    int pa = addAccessor(addView(pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    // glTF requires min and max on position accessors.
    model.accessors[static_cast<size_t>(pa)].minValues = {mn.x, mn.y, mn.z};
    model.accessors[static_cast<size_t>(pa)].maxValues = {mx.x, mx.y, mx.z};
    proto.attributes["POSITION"] = pa;
    // Normals, UVs and colours are written only when there is one per vertex, since a glTF
    // primitive's attributes must have equal counts.
    if (m->normals().size() == n && n) {
      for (const auto& v : m->normals()) nor.insert(nor.end(), {-v.x, v.y, v.z});
      proto.attributes["NORMAL"] = addAccessor(addView(nor.data(), nor.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    }
    if (m->uv().size() == n && n) {
      for (const auto& v : m->uv()) uv.insert(uv.end(), {v.x, v.y});
      proto.attributes["TEXCOORD_0"] = addAccessor(addView(uv.data(), uv.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
    }
    if (m->colors().size() == n && n) {
      for (const auto& c : m->colors())
        col.insert(col.end(), {DisplayToLinear(c.r), DisplayToLinear(c.g), DisplayToLinear(c.b), c.a});
      proto.attributes["COLOR_0"] = addAccessor(addView(col.data(), col.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n);
    }
    tinygltf::Mesh gm;
    gm.name = m->name;
    for (int s = 0; s < m->subMeshCount(); ++s) {
      // Works on a copy, so reversing the winding leaves the source mesh unchanged.
      std::vector<uint32_t> idx = m->GetTriangles(s);
      for (size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
      // Sub-meshes share the attribute accessors of proto. ReadMesh recognises the repeated
      // POSITION index and loads the vertices once.
      tinygltf::Primitive p = proto;
      p.mode = TINYGLTF_MODE_TRIANGLES;
      p.indices = addAccessor(addView(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, idx.size());
      gm.primitives.push_back(p);
    }
    model.meshes.push_back(gm);
    tinygltf::Node node;
    node.name = m->name;
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    model.nodes.push_back(node);
    scene.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
  }
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  // The flags embed images and buffers, turn pretty printing off and select the binary format,
  // which is the one LoadModel reads.
  if (!writer.WriteGltfSceneToFile(&model, path, true, true, false, true)) {
    error = fmt::format("{}: could not be written", path);
    return false;
  }
  return true;
}

}  // namespace engine
