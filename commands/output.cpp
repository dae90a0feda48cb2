#include "commands/output.h"

#include <cerrno>

#include "console/service_failure.h"

namespace hb::commands {

void Output::write(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0)
    failWithErrno("standard output", "cannot write", errno != 0 ? errno : EIO);
}

void Output::note(std::string_view line) {
  std::fprintf(err_, "homebooks: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(err_);
}

}  // namespace hb::commands
