#pragma once
// A local HTTP server for the network tests, the promotion tests, the network bench and hand-made
// screenshots. It listens on 127.0.0.1 on a free port (chosen by the system) and serves a good
// promotion feed with generated pictures beside everything a hostile or broken server may send:
//
//   /feed.json            four games (one is the game itself, "com.crumple.game"; one featured)
//   /pic/<n>.png          generated tile pictures (256 x 256), n = 0..7
//   /drip.json            a feed that arrives one byte a second
//   /huge                 200 MB announced with Content-Length (streamed, never held)
//   /huge-chunked         200 MB without a length, in chunks
//   /truncated.json       Content-Length 4000, 300 bytes sent, then the connection closes
//   /wrong-types.json     every key of every record with a wrong JSON type
//   /deep.json            arrays nested 100 000 deep
//   /bad-links.json       javascript:, file:, intent: and control-character links and pictures
//   /redirect-file        302 to file:///etc/passwd
//   /redirect-loop        302 to itself
//   /redirect-good        302 to /feed.json
//   /not-a-picture.png    text served as image/png
//   /bomb.png             a valid PNG header claiming 100 000 x 100 000 pixels
//   /status/404, /status/500
//   /reset                half a body, then a TCP reset (a raw listener of its own: ResetUrl())
//   anything added with Put()
//
// Every request is counted (Hits). Stop() (and the destructor) end slow answers within ~50 ms.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace crumple_test {

class HostileServer {
 public:
  HostileServer();
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  /// Starts both listeners; false when no port could be bound.
  bool Start();
  void Stop();

  int port() const { return port_; }
  /// "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;
  /// The reset listener's URL (any path resets).
  std::string ResetUrl() const;

  /// Serves `body` at `path` from now on (replacing what was there).
  void Put(const std::string& path, std::string body, std::string contentType = "application/json");
  void Remove(const std::string& path);
  /// Requests seen for `path` so far.
  int Hits(const std::string& path) const;
  /// Largest number of bytes any streamed answer had sent when its client went away or it ended.
  int64_t bytesStreamed() const { return bytesStreamed_.load(); }

  /// The good feed (pictures under this server), and a generated tile picture.
  std::string GoodFeed() const;
  static std::string TilePicture(int index, int size = 256);
  /// A PNG file whose header claims `width` x `height` pixels (no pixel data).
  static std::string PngHeader(uint32_t width, uint32_t height);

 private:
  void Routes();
  void Count(const std::string& path);
  bool SleepUnlessStopped(int milliseconds) const;

  void ResetLoop();

  std::unique_ptr<httplib::Server> server_;
  int resetSocket_ = -1;
  std::thread thread_, resetThread_;
  int port_ = 0, resetPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> bytesStreamed_{0};
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> custom_;  // path -> (body, type)
  std::map<std::string, int> hits_;
};

}  // namespace crumple_test
