// Test entry point shared by every test program: registers all data types and keeps the log quiet.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/RegisterTypes.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  crumple_test::RegisterTypes();
  return RUN_ALL_TESTS();
}
