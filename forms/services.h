// What a screen of the program works with: the console, the screen images,
// the directory that holds the record files, and how to wait while another
// program holds the lock of one.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"
#include "records/lock_wait.h"
#include "screens/screen_image.h"

namespace hb {

struct Services {
  Console& console;
  const ScreenLibrary& screens;
  std::filesystem::path books;  // the directory of the record files
  // None: the lock is waited for in flock (RecordFile), as a program with no
  // signals to answer may.
  LockWait* lockWait = nullptr;

  void loadScreen(std::string_view name, Placement placement = Placement::PageStart) {
    placeScreenImage(console.page(), screens.load(name), placement);
  }
};

}  // namespace hb
