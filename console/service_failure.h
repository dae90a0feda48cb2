// A failure of a service under the program (a screen image that cannot be
// loaded, a record file that cannot be read or written). It ends the program
// with this report on a restored terminal and a non-zero exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace hb {

struct ServiceFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "NAME: what failed: the system's reason" from errno.
[[noreturn]] void failWithErrno(const std::string& name, const std::string& what, int error);

}  // namespace hb
