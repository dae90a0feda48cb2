// What a screen of the program works with: the console, the screen images
// and the directory that holds the record files.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"
#include "screens/screen_image.h"

namespace hb {

struct Services {
  Console& console;
  const ScreenLibrary& screens;
  std::filesystem::path directory;

  void loadScreen(std::string_view name, Placement placement = Placement::PageStart) {
    placeScreenImage(console.page(), screens.load(name), placement);
  }
};

}  // namespace hb
