/*
 * Turns a Shader's two sources into a linked program and a table of its properties' uniforms.
 * Build compiles both stages, fixes the attribute slots, links, then looks up locations and
 * assigns texture units. It needs a current context and leaves a successful program in use.
 */
#include "engine/render/gl/GlProgram.h"

namespace engine::gl {
namespace {

// The reported length counts the closing NUL, which is trimmed along with trailing newlines. A
// length of 0 still gets a one-byte buffer.
std::string Log(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, log.data()) : glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + Log(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Build(const Shader& shader, std::string& error) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, shader.vertexSource(), error);
  if (vertex == 0) return nullptr;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, shader.fragmentSource(), error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return nullptr;
  }
  std::unique_ptr<GlProgram> program(new GlProgram());
  program->program_ = glCreateProgram();
  const GLuint id = program->program_;
  glAttachShader(id, vertex);
  glAttachShader(id, fragment);
  // The stream's attribute slots (GlStreamBuffer).
  glBindAttribLocation(id, 0, "a_position");
  glBindAttribLocation(id, 1, "a_uv");
  glBindAttribLocation(id, 2, "a_color");
  // Attribute slots take effect at linking, so they are bound before it.
  glLinkProgram(id);
  // Attached shaders are only marked here; GL frees them with the program, whether or not the link
  // succeeded.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = "link: " + Log(id, true);
    return nullptr;
  }
  program->viewProjection_ = glGetUniformLocation(id, "u_viewProjection");
  int unit = 0;
  for (const ShaderProperty& property : shader.properties()) {
    Uniform uniform{property, glGetUniformLocation(id, property.name.c_str()), -1};
    // Units follow declaration order: Texture, Float, Texture get 0, -1, 1. A texture the compiler
    // dropped still uses up its number.
    if (property.type == ShaderPropertyType::Texture) uniform.textureUnit = unit++;
    program->uniforms_.push_back(uniform);
  }
  // glUniform1i writes to the program in use. The program keeps its sampler units, so they are set
  // just once.
  glUseProgram(id);
  for (const Uniform& uniform : program->uniforms_)
    if (uniform.textureUnit >= 0 && uniform.location >= 0) glUniform1i(uniform.location, uniform.textureUnit);
  return program;
}

GlProgram::~GlProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

}  // namespace engine::gl
