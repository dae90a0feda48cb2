/*
 * Builds the names of copies by setting a strftime stamp between a file name's stem and its
 * extension.
 */
#include "records/copy_name.h"

namespace hb {
namespace {

std::string stamped(std::string_view file, const std::tm& at, const char* format) {
  // The name must hold a dot: without one rfind gives npos, and the second substr throws
  // std::out_of_range.
  const std::size_t dot = file.rfind('.');
  char stamp[32];
  std::strftime(stamp, sizeof stamp, format, &at);
  return std::string(file.substr(0, dot)) + stamp + std::string(file.substr(dot));
}

}  // namespace

std::string datedCopyName(const RecordLayout& layout, const std::tm& at) { return datedCopyName(layout.fileName, at); }

std::string datedCopyName(std::string_view fileName, const std::tm& at) { return stamped(fileName, at, "-%Y%m%d-%H%M%S"); }

std::string dayCopyName(const RecordLayout& layout, const std::tm& day) { return stamped(layout.fileName, day, "-%Y%m%d"); }

}  // namespace hb
