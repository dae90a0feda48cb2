/*
 * Gives the clock's present time as local calendar fields, by value.
 */
#include "commands/local_time.h"

namespace hb {

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace hb
