/*
 * Opens an OpenGL ES 3 context without a window and makes it current on the calling thread.
 * CreateHeadless runs Initialise, which checks extensions, opens the display, creates the context
 * and reads the driver's strings, stopping at the first failure with a reason. The object records
 * each handle once it is valid, so the destructor can clean up after a partial start.
 */
#include "engine/render/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

namespace engine::gl {
namespace {

// Matches whole words in a space-separated list. Searching "EGL_KHR_image" in "EGL_KHR_image_base
// EGL_KHR_image" rejects the hit at 0, which is followed by '_', and accepts the one at 19. A null
// list has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// eglGetError also resets the error, so this must run before another EGL call.
std::string EglErrorText(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "?";
}

}  // namespace

std::unique_ptr<EglContext> EglContext::CreateHeadless(std::string& error) {
  std::unique_ptr<EglContext> context(new EglContext());
  if (!context->Initialise(error)) return nullptr;
  return context;
}

bool EglContext::Initialise(std::string& error) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); is Mesa's libegl-mesa0 installed?";
    return false;
  }
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    error = "EGL lacks eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    error = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
    error = EglErrorText("eglInitialize") + "; is Mesa's libgl1-mesa-dri installed?";
    return false;
  }
  // Stored only once initialised: the destructor takes a null display as nothing to undo.
  display_ = display;
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    error = "the EGL driver cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
    return false;
  }
  if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
    error = EglErrorText("eglBindAPI(OpenGL ES)");
    return false;
  }
  // The surface type defaults to window, so 0 is given to admit configs that support no surface at
  // all.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // No surface is ever made, so any ES 3 config will do; fall back to none.
  const bool chose = eglChooseConfig(display, configAttributes, &config, 1, &configs) == EGL_TRUE && configs > 0;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, chose ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = EglErrorText("eglCreateContext(OpenGL ES 3.0)");
    return false;
  }
  context_ = context;
  if (!MakeCurrent()) {
    error = EglErrorText("eglMakeCurrent");
    return false;
  }
  // glGetString needs a current context, so this follows MakeCurrent.
  description_ = GlString(GL_VERSION) + " (" + GlString(GL_RENDERER) + ")";
  return true;
}

bool EglContext::MakeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

EglContext::~EglContext() {
  if (display_ == nullptr) return;
  // Unbound first, because EGL puts off destroying a context while it is current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_ != nullptr) eglDestroyContext(display_, static_cast<EGLContext>(context_));
  // The display stays initialised for the process: terminating it unloads
  // the driver, and the next context of the process would load it afresh.
}

}  // namespace engine::gl
