// Test entry point shared by every test program: registers all data types and keeps the log quiet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "support/RegisterTypes.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  crumple_test::RegisterTypes();
  // Tests see the project's tags and layers as the game does.
  std::string error;
  if (!engine::ProjectSettings::Get().Load(std::string(CRUMPLE_TEST_DATA) + "/project.json", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
