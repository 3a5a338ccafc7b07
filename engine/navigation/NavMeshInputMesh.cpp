/*
 * Turns a build source into a triangle mesh in the build's space, with bounds, an outline for not
 * walkable sources and a content hash. FromSource multiplies the transforms, lets Builder emit
 * vertices and triangles for the shape, then measures the bounds, and only then takes the outline,
 * which needs the lowest y. The hash comes from the area and the finished arrays, so equal output
 * hashes the same whatever shape it came from. Overlaps uses the bounds to pick meshes for a tile.
 */
#include "engine/navigation/NavMeshInputMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/navigation/NavMeshAreas.h"

namespace engine {
namespace {

// Must stay even, or no ring lies on the equator and Capsule never splits it into two cap edges.
constexpr int kRings = 6;      // latitude steps of a sphere or capsule cap
constexpr int kSegments = 12;  // longitude steps

constexpr float kMaxCoordinate = 1e7f;
bool Usable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// Appends to a mesh it only refers to; mesh and matrix must outlive it. finite_ has one entry per
// vertex, in the same order.
class Builder {
 public:
  Builder(NavMeshInputMesh& mesh, const Matrix4x4& matrix) : mesh_(mesh), matrix_(matrix) {}

  int Vertex(const Vector3& local) {
    const Vector3 p = matrix_.MultiplyPoint3x4(local);
    // Non-finite or absurdly far points (bad meshes or transforms) would overflow the voxel indices.
    finite_.push_back(Usable(p.x) && Usable(p.y) && Usable(p.z));
    // A bad point is stored as 0, 0, 0 and not dropped, so later indices do not shift; Triangle
    // then leaves out what uses it.
    mesh_.vertices.insert(mesh_.vertices.end(), {finite_.back() ? p.x : 0.0f, finite_.back() ? p.y : 0.0f,
                                                 finite_.back() ? p.z : 0.0f});
    return static_cast<int>(mesh_.vertices.size() / 3) - 1;
  }
  void Triangle(int a, int b, int c) {
    if (finite_[a] && finite_[b] && finite_[c]) mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c});
  }
  // Bounds of the vertices that triangles use.
  void Measure() {
    const float inf = std::numeric_limits<float>::infinity();
    // Without triangles the bounds stay inverted, which overlaps no finite box.
    for (int k = 0; k < 3; ++k) mesh_.bmin[k] = inf, mesh_.bmax[k] = -inf;
    for (int index : mesh_.triangles)
      for (int k = 0; k < 3; ++k) {
        mesh_.bmin[k] = std::min(mesh_.bmin[k], mesh_.vertices[index * 3 + k]);
        mesh_.bmax[k] = std::max(mesh_.bmax[k], mesh_.vertices[index * 3 + k]);
      }
  }

  void Box(const Vector3& size) {
    const Vector3 h = size * 0.5f;
    int v[8];
    // The bits of i choose the signs: corner 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i) v[i] = Vertex({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Counter-clockwise seen from outside in a y-up world, as the voxeliser expects for walkable tops.
    const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      Triangle(v[f[0]], v[f[1]], v[f[2]]);
      Triangle(v[f[0]], v[f[2]], v[f[3]]);
    }
  }

  // A sphere of `radius`, its upper half raised by `halfStraight` and its
  // lower half lowered by it (a capsule along y when above 0).
  void Capsule(float radius, float halfStraight) {
    const int top = Vertex({0, radius + halfStraight, 0});
    // The pole's index fills a whole ring, so Band can join it like any other.
    std::vector<int> previous(kSegments, top);
    for (int ring = 1; ring < kRings; ++ring) {
      const float phi = Mathf::PI * static_cast<float>(ring) / kRings;
      const float y = std::cos(phi) * radius + (ring * 2 < kRings ? halfStraight : -halfStraight);
      const float r = std::sin(phi) * radius;
      std::vector<int> current(kSegments);
      for (int s = 0; s < kSegments; ++s) {
        const float theta = 2.0f * Mathf::PI * static_cast<float>(s) / kSegments;
        current[s] = Vertex({r * std::cos(theta), y, r * std::sin(theta)});
      }
      // An even ring count puts the equator on a ring: split it into the two cap edges.
      if (ring * 2 == kRings && halfStraight > 0.0f) {
        // Ring 3 already sits at -halfStraight, so this adds its twin at +halfStraight, and the
        // band between them is the straight wall. With radius 0.5 and halfStraight 0.5 the wall
        // runs from y = -0.5 to 0.5.
        std::vector<int> upper(kSegments);
        for (int s = 0; s < kSegments; ++s) {
          const float theta = 2.0f * Mathf::PI * static_cast<float>(s) / kSegments;
          upper[s] = Vertex({r * std::cos(theta), halfStraight, r * std::sin(theta)});
        }
        Band(previous, upper);
        previous = upper;
      }
      Band(previous, current);
      previous = current;
    }
    const int bottom = Vertex({0, -radius - halfStraight, 0});
    Band(previous, std::vector<int>(kSegments, bottom));
  }

 private:
  // Where one ring is a single pole, one triangle of each quad would have no area and is skipped.
  // A band at a pole so gives 12 triangles, a full one 24.
  void Band(const std::vector<int>& upper, const std::vector<int>& lower) {
    for (int s = 0; s < kSegments; ++s) {
      const int n = (s + 1) % kSegments;
      if (upper[s] != upper[n]) Triangle(upper[s], upper[n], lower[n]);
      if (lower[s] != lower[n]) Triangle(upper[s], lower[n], lower[s]);
    }
  }

  NavMeshInputMesh& mesh_;
  const Matrix4x4& matrix_;
  std::vector<bool> finite_;
};

// Word at a time: this runs over every source's triangles on each update.
std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // Copied with memcpy, since the data need not be aligned for 8-byte reads.
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    // Multiplying carries bits only upward; this brings high ones back down.
    hash ^= hash >> 29;
  }
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Convex hull of the vertices in x and z (monotone chain), counter-clockwise.
std::vector<float> Outline(const std::vector<float>& vertices, const std::vector<int>& triangles, float y) {
  std::vector<std::pair<float, float>> points;
  for (int index : triangles) points.emplace_back(vertices[index * 3], vertices[index * 3 + 2]);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return {};
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  // Room for both chains, so hull[k++] needs no bounds check.
  std::vector<std::pair<float, float>> hull(points.size() * 2);
  std::size_t k = 0;
  // First chain, in rising x. A turn of 0 is popped too, so a point midway on a straight edge is
  // dropped.
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // Second chain, back to the start; `lower` keeps it from popping the first. It ends on the first
  // point again, which resize removes: a unit square gives k = 5 and 4 corners.
  for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  std::vector<float> out;
  for (const auto& [x, z] : hull) out.insert(out.end(), {x, y, z});
  return out;
}

}  // namespace

NavMeshInputMesh NavMeshInputMesh::FromSource(const NavMeshBuildSource& source, const Matrix4x4& toLocal) {
  NavMeshInputMesh mesh;
  mesh.area = source.area;
  // Source space to world, then to build space.
  const Matrix4x4 matrix = toLocal * source.transform;
  Builder builder(mesh, matrix);
  switch (source.shape) {
    case NavMeshBuildSourceShape::Box: builder.Box(source.size); break;
    case NavMeshBuildSourceShape::Sphere: builder.Capsule(source.size.x * 0.5f, 0.0f); break;
    case NavMeshBuildSourceShape::Capsule: {
      const float radius = source.size.x * 0.5f;
      // A height below the diameter gives 0, which is a sphere; diameter 1 and height 2 give
      // radius 0.5 and half straight 0.5.
      builder.Capsule(radius, std::max(0.0f, source.size.y * 0.5f - radius));
      break;
    }
    case NavMeshBuildSourceShape::Mesh:
      if (source.sourceObject) {
        const NavMeshGeometry& geometry = *source.sourceObject;
        const int count = static_cast<int>(geometry.vertices.size());
        // All vertices go in, in order, so the geometry's own indices fit the builder's.
        for (const Vector3& v : geometry.vertices) builder.Vertex(v);
        for (std::size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
          const int a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
          // Indices from outside are not trusted.
          if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
          builder.Triangle(a, b, c);
        }
      }
      break;
  }
  builder.Measure();
  if (source.area == NavMeshAreas::kNotWalkable && !mesh.triangles.empty())
    mesh.outline = Outline(mesh.vertices, mesh.triangles, mesh.bmin[1]);
  std::uint64_t hash = 14695981039346656037ull;
  hash = Mix(hash, &mesh.area, sizeof mesh.area);
  hash = Mix(hash, mesh.vertices.data(), mesh.vertices.size() * sizeof(float));
  hash = Mix(hash, mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
  mesh.hash = hash;
  return mesh;
}

bool NavMeshInputMesh::Overlaps(const float* min, const float* max) const {
  // Touching faces count as overlap.
  for (int k = 0; k < 3; ++k)
    if (bmin[k] > max[k] || bmax[k] < min[k]) return false;
  return !triangles.empty();
}

}  // namespace engine
