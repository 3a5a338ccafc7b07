#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Shader.h"

namespace engine::gl {

// A linked GL program of one Shader, with the location of every property
// the shader declares (properties the compiler optimised away have -1).
class GlProgram {
 public:
  struct Uniform {
    ShaderProperty property;
    GLint location = -1;
    int textureUnit = -1;  // texture properties
  };

  // Null with the compiler's or linker's log in `error`.
  static std::unique_ptr<GlProgram> Build(const Shader& shader, std::string& error);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const noexcept { return program_; }
  GLint viewProjection() const noexcept { return viewProjection_; }
  const std::vector<Uniform>& uniforms() const noexcept { return uniforms_; }

 private:
  GlProgram() = default;

  GLuint program_ = 0;
  GLint viewProjection_ = -1;
  std::vector<Uniform> uniforms_;
};

}  // namespace engine::gl
