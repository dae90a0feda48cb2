#include "speaker/alsa_library.h"

#include <dlfcn.h>

#include <optional>

namespace hb {
namespace {

// The soname the package depends on (packaging/CMakeLists.txt).
constexpr const char* kSoname = "libasound.so.2";

std::optional<AlsaLibrary> load() {
  // Never closed: the sound thread may still be in a call at exit.
  void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  AlsaLibrary library;
  bool whole = true;
#define HB_ALSA_LOAD(name)                                                 \
  library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  whole = whole && library.name != nullptr;
  HB_ALSA_CALLS(HB_ALSA_LOAD)
#undef HB_ALSA_LOAD
  if (!whole) return std::nullopt;
  return library;
}

}  // namespace

const AlsaLibrary* alsaLibrary() {
  static const std::optional<AlsaLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace hb
