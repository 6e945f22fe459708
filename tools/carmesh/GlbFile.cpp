/*
 * Turns a car model into one binary glTF file and back, mirroring x between the car's space and
 * glTF's on the way. Write first stores every mesh, appending its data to one buffer through
 * BufferBuilder and keeping name-to-index maps, then builds the node tree from those maps, so
 * meshes must be stored before nodes refer to them. Read goes the other way: it bounds-checks each
 * accessor, merges a mesh's primitives into one vertex list and flattens the node tree into a list
 * that refers to parents by name. Problems they detect in a file are thrown as std::runtime_error
 * with its name in front.
 */
#include "carmesh/GlbFile.h"

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include <glm/glm.hpp>
#include <tiny_gltf.h>

namespace carmesh {

namespace {

constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// Appends raw data to buffer 0 of a model and registers the views and accessors that describe it.
// Everything goes into that single buffer because a .glb carries one embedded binary chunk, which
// is its first buffer. It holds only a reference, so the model must outlive it.
class BufferBuilder {
 public:
  explicit BufferBuilder(tinygltf::Model& m) : m_(m) {
    if (m_.buffers.empty()) m_.buffers.emplace_back();
  }
  int View(const void* data, size_t bytes, int target) {
    // Padding before each view keeps its offset a multiple of 4, which glTF requires for float and
    // 32-bit index data; a buffer of 10 bytes would grow to 12 first. The offset must therefore be
    // read after the padding.
    auto& buf = m_.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    m_.bufferViews.push_back(v);
    return static_cast<int>(m_.bufferViews.size()) - 1;
  }
  // The count is in elements, not in floats or bytes: 8 positions are count 8 with type VEC3. The
  // limits stay empty except for POSITION, where glTF demands them.
  int Accessor(int view, int componentType, size_t count, int type, std::vector<double> mn = {},
               std::vector<double> mx = {}) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = componentType;
    a.count = count;
    a.type = type;
    a.minValues = std::move(mn);
    a.maxValues = std::move(mx);
    m_.accessors.push_back(a);
    return static_cast<int>(m_.accessors.size()) - 1;
  }

 private:
  tinygltf::Model& m_;
};

// Metallic/roughness look per material, so that plain glTF viewers show paint, chrome and glass well.
void MaterialLook(const std::string& name, tinygltf::Material& m) {
  // glTF multiplies this factor by the vertex colour, so white lets COLOR_0 through unchanged. The
  // actual colour of a material has to be in the vertices.
  m.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
  double metal = 0, rough = 0.6;
  if (name == "paint") metal = 0.3, rough = 0.35;
  else if (name == "chrome" || name == "rim") metal = 1.0, rough = 0.15;
  else if (name == "glass") metal = 0.0, rough = 0.05;
  else if (name.rfind("lamp_", 0) == 0) metal = 0.0, rough = 0.1;
  else if (name == "tyre") rough = 0.9;
  m.pbrMetallicRoughness.metallicFactor = metal;
  m.pbrMetallicRoughness.roughnessFactor = rough;
  // Alpha is ignored in glTF's default opaque mode, so without this the glass would hide whatever
  // is behind it.
  if (name == "glass") m.alphaMode = "BLEND";
}

std::vector<double> Quat(const glm::vec4& q) {
  // Mirroring x turns a rotation about (ax, ay, az) by θ into one about (ax, −ay, −az) by θ.
  return {q.x, -q.y, -q.z, q.w};
}

// Returns a pointer into the model's own buffer, valid only while the model lives and is not
// changed, and sets the stride to step by.
const unsigned char* AccessorData(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t& stride,
                                  size_t elementSize, const std::string& file) {
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
    throw std::runtime_error(file + ": accessor without a buffer view");
  const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  const tinygltf::Buffer& b = m.buffers.at(static_cast<size_t>(v.buffer));
  // A stride of 0 means tightly packed elements, so the element size stands in for it.
  stride = v.byteStride ? v.byteStride : elementSize;
  size_t begin = v.byteOffset + a.byteOffset;
  // The last element needs only its own size, not a full stride: 3 positions of 12 bytes at stride
  // 24 need 2 * 24 + 12 = 60 bytes, not 72. Testing the count first keeps count - 1 from wrapping
  // round on an empty accessor.
  if (a.count > 0 && begin + stride * (a.count - 1) + elementSize > b.data.size())
    throw std::runtime_error(file + ": accessor runs past the end of its buffer");
  return b.data.data() + begin;
}

// Returns the values tightly packed, count * components floats, whatever the stride in the file.
// Copying with memcpy avoids any demand on the alignment of the source.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int components, const std::string& file) {
  const tinygltf::Accessor& a = m.accessors.at(static_cast<size_t>(index));
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
    throw std::runtime_error(file + ": only float vertex attributes are supported");
  size_t stride;
  const unsigned char* p = AccessorData(m, a, stride, sizeof(float) * static_cast<size_t>(components), file);
  std::vector<float> out(a.count * static_cast<size_t>(components));
  for (size_t i = 0; i < a.count; ++i)
    std::memcpy(&out[i * static_cast<size_t>(components)], p + i * stride, sizeof(float) * static_cast<size_t>(components));
  return out;
}

// Widens 8-, 16- and 32-bit indices to 32 bits, so callers handle one type. The values are
// returned as stored; Read adds the vertex offset and checks the range.
std::vector<uint32_t> ReadIndices(const tinygltf::Model& m, int index, const std::string& file) {
  const tinygltf::Accessor& a = m.accessors.at(static_cast<size_t>(index));
  size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT     ? 4
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE  ? 1
                                                                            : 0;
  if (!size) throw std::runtime_error(file + ": unsupported index type");
  size_t stride;
  const unsigned char* p = AccessorData(m, a, stride, size, file);
  std::vector<uint32_t> out(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    uint32_t v = 0;
    if (size == 4) std::memcpy(&v, p + i * stride, 4);
    else if (size == 2) { uint16_t s; std::memcpy(&s, p + i * stride, 2); v = s; }
    else v = p[i * stride];
    out[i] = v;
  }
  return out;
}

}  // namespace

// Returns the first match or null. The pointer refers into the vector, so adding or removing
// meshes can invalidate it.
const MeshData* GlbScene::FindMesh(const std::string& name) const {
  for (const MeshData& m : meshes)
    if (m.name == name) return &m;
  return nullptr;
}

const GlbNode* GlbScene::FindNode(const std::string& name) const {
  for (const GlbNode& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

void GlbFile::Write(const CarModel& car, const std::filesystem::path& file) {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.asset.generator = "crumple carmesh";
  BufferBuilder buf(m);
  std::map<std::string, int> materials;
  // Creates a material at its first use and returns the same index afterwards, so meshes that name
  // the same material share one entry.
  auto material = [&](const std::string& name) {
    auto it = materials.find(name);
    if (it != materials.end()) return it->second;
    tinygltf::Material mat;
    mat.name = name;
    MaterialLook(name, mat);
    m.materials.push_back(mat);
    return materials[name] = static_cast<int>(m.materials.size()) - 1;
  };

  // Keyed by mesh name, which must be unique within the car: a second mesh of the same name would
  // take over the entry, and nodes of both would show it.
  std::map<std::string, int> meshIndex;
  for (const MeshEntry& e : car.meshes) {
    const MeshData& d = e.mesh;
    std::vector<float> pos, nor, col;
    std::vector<double> mn = {1e30, 1e30, 1e30}, mx = {-1e30, -1e30, -1e30};
    for (size_t i = 0; i < d.positions.size(); ++i) {
      // Missing normals become straight up and missing colours white, so that the three attribute
      // accessors end up with the same count, as glTF requires within a primitive.
      glm::vec3 p = d.positions[i], n = i < d.normals.size() ? d.normals[i] : glm::vec3(0, 1, 0);
      glm::vec4 c = i < d.colors.size() ? d.colors[i] : glm::vec4(1.f);
      pos.insert(pos.end(), {-p.x, p.y, p.z});
      nor.insert(nor.end(), {-n.x, n.y, n.z});
      col.insert(col.end(), {c.x, c.y, c.z, c.w});
      for (int k = 0; k < 3; ++k) {
        // The limits are taken from the mirrored values just stored, not from the source: x from
        // -0.5 to 0.9 becomes -0.9 to 0.5.
        mn[static_cast<size_t>(k)] = std::min(mn[static_cast<size_t>(k)], static_cast<double>(pos[pos.size() - 3 + static_cast<size_t>(k)]));
        mx[static_cast<size_t>(k)] = std::max(mx[static_cast<size_t>(k)], static_cast<double>(pos[pos.size() - 3 + static_cast<size_t>(k)]));
      }
    }
    // Without vertices the limits would still hold their huge starting values.
    if (d.positions.empty()) mn = mx = {0, 0, 0};
    const size_t count = d.positions.size();
    int aPos = buf.Accessor(buf.View(pos.data(), pos.size() * 4, kArrayBuffer), TINYGLTF_COMPONENT_TYPE_FLOAT, count,
                            TINYGLTF_TYPE_VEC3, mn, mx);
    int aNor = buf.Accessor(buf.View(nor.data(), nor.size() * 4, kArrayBuffer), TINYGLTF_COMPONENT_TYPE_FLOAT, count,
                            TINYGLTF_TYPE_VEC3);
    int aCol = buf.Accessor(buf.View(col.data(), col.size() * 4, kArrayBuffer), TINYGLTF_COMPONENT_TYPE_FLOAT, count,
                            TINYGLTF_TYPE_VEC4);
    tinygltf::Mesh mesh;
    mesh.name = d.name;
    for (const Primitive& p : d.primitives) {
      std::vector<uint32_t> idx;
      idx.reserve(p.indices.size());
      // Mirroring x turns every triangle inside out, so the corner order is reversed to keep its
      // front face: 0, 1, 2 is stored as 2, 1, 0. Leftover indices that do not fill a triangle are
      // dropped, so 7 indices give 2 triangles.
      for (size_t t = 0; t + 2 < p.indices.size(); t += 3) idx.insert(idx.end(), {p.indices[t + 2], p.indices[t + 1], p.indices[t]});
      tinygltf::Primitive prim;
      prim.attributes = {{"POSITION", aPos}, {"NORMAL", aNor}, {"COLOR_0", aCol}};
      prim.indices = buf.Accessor(buf.View(idx.data(), idx.size() * 4, kElementArrayBuffer),
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, idx.size(), TINYGLTF_TYPE_SCALAR);
      prim.material = material(p.material);
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      mesh.primitives.push_back(prim);
    }
    m.meshes.push_back(mesh);
    meshIndex[d.name] = static_cast<int>(m.meshes.size()) - 1;
  }

  // The assembled car.
  std::map<std::string, int> nodeOf;
  std::map<std::string, glm::vec3> pivotOf;
  // Takes position and rotation in car space conventions and mirrors them here, so callers must
  // not negate x themselves. Zero translation and identity rotation are left out because they are
  // glTF's defaults.
  auto addNode = [&](const std::string& name, int mesh, const glm::vec3& t, const glm::vec4& q) {
    tinygltf::Node n;
    n.name = name;
    n.mesh = mesh;
    if (t != glm::vec3(0.f)) n.translation = {-t.x, t.y, t.z};
    if (q != glm::vec4(0, 0, 0, 1)) n.rotation = Quat(q);
    m.nodes.push_back(n);
    return static_cast<int>(m.nodes.size()) - 1;
  };
  // Index of the body's node, the single root of the scene. The body must come before the other
  // meshes: a node made while this is still -1 gets no parent and is not reachable from the scene.
  int root = -1;
  for (const MeshEntry& e : car.meshes) pivotOf[e.mesh.name] = e.pivot;
  for (const MeshEntry& e : car.meshes) {
    // Collision meshes stay in the file without a node, so they are not displayed; wheels get
    // their nodes from the wheel centres below.
    if (e.kind == "collision" || e.kind == "wheel") continue;
    const std::string& name = e.mesh.name;
    glm::vec4 q(0, 0, 0, 1);
    if (e.kind == "steeringWheel") {
      // A quaternion holds the half angle: a tilt of 20 degrees gives sin 10 = 0.174 in x and cos
      // 10 = 0.985 in w.
      float a = glm::radians(car.steeringWheelTilt) * 0.5f;
      q = {std::sin(a), 0, 0, std::cos(a)};
    }
    // A parent counts only if its node already exists, so parents must precede their children in
    // the list. Otherwise the mesh goes under the body with its full pivot.
    bool underParent = !e.parent.empty() && nodeOf.count(e.parent);
    // Pivots are in car space but node translations are relative to the parent: glass at height
    // 0.9 on a door at 0.6 gets 0.3. Meshes directly under the root keep their whole pivot, which
    // relies on the body's pivot being the origin.
    glm::vec3 local = e.pivot - (underParent ? pivotOf[e.parent] : glm::vec3(0.f));
    int n = addNode(name, meshIndex[name], local, q);
    nodeOf[name] = n;
    if (e.kind == "body") {
      root = n;
      continue;
    }
    int parent = underParent ? nodeOf[e.parent] : root;
    if (parent >= 0) m.nodes[static_cast<size_t>(parent)].children.push_back(n);
  }
  for (const auto& [where, centre] : car.wheelCenters) {
    // A wheel with a mesh of its own ("Wheel_F" of a bike) uses it; the others share "Wheel".
    auto mesh = meshIndex.find("Wheel_" + where);
    if (mesh == meshIndex.end()) mesh = meshIndex.find("Wheel");
    if (mesh == meshIndex.end()) continue;
    // Wheels whose key ends in L, such as FL and RL, get a half turn about y, the quaternion (0,
    // 1, 0, 0), so one shared mesh shows its outer side on both sides of the car.
    bool left = where.back() == 'L';
    int n = addNode("Wheel_" + where, mesh->second, centre, left ? glm::vec4(0, 1, 0, 0) : glm::vec4(0, 0, 0, 1));
    if (root >= 0) m.nodes[static_cast<size_t>(root)].children.push_back(n);
  }
  tinygltf::Scene scene;
  scene.name = car.name;
  if (root >= 0) scene.nodes.push_back(root);
  m.scenes.push_back(scene);
  m.defaultScene = 0;

  std::error_code ec;
  // The error code is ignored on purpose of flow: if the folder is really unusable, the write
  // below fails and throws.
  std::filesystem::create_directories(file.parent_path(), ec);
  tinygltf::TinyGLTF gltf;
  // The flags embed images and buffers, turn off pretty printing and select the binary form, so
  // the result is one self-contained file.
  if (!gltf.WriteGltfSceneToFile(&m, file.string(), true, true, false, true))
    throw std::runtime_error(file.string() + ": cannot write the glTF file");
}

GlbScene GlbFile::Read(const std::filesystem::path& file) {
  const std::string f = file.string();
  tinygltf::Model m;
  tinygltf::TinyGLTF gltf;
  std::string err, warn;
  if (!gltf.LoadBinaryFromFile(&m, &err, &warn, f)) throw std::runtime_error(f + ": not a readable .glb: " + err);
  GlbScene scene;
  for (const tinygltf::Mesh& mesh : m.meshes) {
    MeshData d;
    d.name = mesh.name;
    std::map<int, uint32_t> base;  // position accessor → first vertex (shared accessors share vertices)
    for (const tinygltf::Primitive& prim : mesh.primitives) {
      if (prim.mode != TINYGLTF_MODE_TRIANGLES) throw std::runtime_error(f + ": mesh " + mesh.name + ": not a triangle list");
      auto pit = prim.attributes.find("POSITION");
      if (pit == prim.attributes.end()) throw std::runtime_error(f + ": mesh " + mesh.name + ": primitive without POSITION");
      // Primitives sharing a position accessor load their vertices once. With separate accessors
      // of 100 and 50 vertices, the second primitive starts at 100 and its indices are shifted by
      // that much.
      auto [bit, added] = base.emplace(pit->second, static_cast<uint32_t>(d.positions.size()));
      if (added) {
        std::vector<float> p = ReadFloats(m, pit->second, 3, f);
        const size_t n = p.size() / 3;
        std::vector<float> nor, col;
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) nor = ReadFloats(m, it->second, 3, f);
        if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
          int comps = m.accessors.at(static_cast<size_t>(it->second)).type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
          std::vector<float> c = ReadFloats(m, it->second, comps, f);
          // Filling with 1 first leaves alpha opaque when the file has only RGB colours.
          col.resize(n * 4, 1.f);
          for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < comps; ++k) col[i * 4 + static_cast<size_t>(k)] = c[i * static_cast<size_t>(comps) + static_cast<size_t>(k)];
        }
        for (size_t i = 0; i < n; ++i) {
          d.positions.emplace_back(-p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
          d.normals.push_back(nor.size() >= (i + 1) * 3 ? glm::vec3(-nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]) : glm::vec3(0.f));
          d.colors.push_back(col.empty() ? glm::vec4(1.f) : glm::vec4(col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]));
        }
      }
      const uint32_t offset = bit->second;
      std::vector<uint32_t> idx = ReadIndices(m, prim.indices, f);
      if (idx.size() % 3) throw std::runtime_error(f + ": mesh " + mesh.name + ": index count is not a multiple of 3");
      Primitive out;
      out.material = prim.material >= 0 && prim.material < static_cast<int>(m.materials.size())
                         ? m.materials[static_cast<size_t>(prim.material)].name
                         : std::string();
      // Walks each triangle from its last corner to its first, undoing the reversal made on
      // writing. The range check comes after the offset is added, since the result indexes the
      // mesh's merged vertex list.
      for (size_t t = 0; t < idx.size(); t += 3) {
        for (int k = 2; k >= 0; --k) {
          uint32_t v = idx[t + static_cast<size_t>(k)] + offset;
          if (v >= d.positions.size()) throw std::runtime_error(f + ": mesh " + mesh.name + ": index out of range");
          out.indices.push_back(v);
        }
      }
      d.primitives.push_back(std::move(out));
    }
    scene.meshes.push_back(std::move(d));
  }
  // glTF nodes list their children, so the links are inverted here in a pass of their own; a child
  // may come before its parent in the file.
  std::vector<std::string> parentOf(m.nodes.size());
  for (const tinygltf::Node& n : m.nodes)
    for (int c : n.children)
      if (c >= 0 && c < static_cast<int>(m.nodes.size())) parentOf[static_cast<size_t>(c)] = n.name;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    GlbNode g;
    g.name = n.name;
    g.mesh = n.mesh;
    g.parent = parentOf[i];
    if (n.translation.size() == 3)
      g.translation = {-static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]), static_cast<float>(n.translation[2])};
    // Negating y and z a second time restores the original rotation, so this is the same mapping
    // as in Quat. A node without a rotation keeps the identity default.
    if (n.rotation.size() == 4)
      g.rotation = {static_cast<float>(n.rotation[0]), -static_cast<float>(n.rotation[1]), -static_cast<float>(n.rotation[2]),
                    static_cast<float>(n.rotation[3])};
    scene.nodes.push_back(g);
  }
  return scene;
}

}  // namespace carmesh
