/*
 * Joins a name, the failed action and strerror's text into one exception.
 */
#include "console/service_failure.h"

#include <cstring>

namespace hb {

void failWithErrno(const std::string& name, const std::string& what, int error) {
  throw ServiceFailure(name + ": " + what + ": " + std::strerror(error));
}

}  // namespace hb
