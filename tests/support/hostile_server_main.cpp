// hostile_server: runs the tests' local HTTP server by hand (screenshots with the test feed, trying
// the game against a misbehaving server). Prints the feed's URL, then serves until killed or until
// --seconds have passed.
//   hostile_server [--seconds N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/HostileServer.h"

int main(int argc, char** argv) {
  double seconds = 3600;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    else {
      std::fprintf(stderr, "usage: hostile_server [--seconds N]\n");
      return 2;
    }
  }
  crumple_test::HostileServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "hostile_server: no port could be bound on 127.0.0.1\n");
    return 1;
  }
  std::printf("%s\n", server.Url("/feed.json").c_str());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return 0;
}
