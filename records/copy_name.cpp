#include "records/copy_name.h"

namespace hb {

std::string datedCopyName(const RecordLayout& layout, const std::tm& at) { return datedCopyName(layout.fileName, at); }

std::string datedCopyName(std::string_view file, const std::tm& at) {
  const std::size_t dot = file.rfind('.');
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &at);
  return std::string(file.substr(0, dot)) + stamp + std::string(file.substr(dot));
}

}  // namespace hb
