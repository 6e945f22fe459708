/*
 * Serves good, broken and endless HTTP answers on loopback from two listeners: an httplib server
 * for the ordinary routes and a raw socket whose connections end in a TCP reset. Start() registers
 * the routes, binds both ports and only then launches one thread for each listener, so handlers
 * can build URLs from the port numbers without a lock. Request counts and added pages are shared
 * between the caller and the handlers under one mutex, while an atomic flag tells slow answers and
 * the reset loop to give up. Feeds and pictures are generated in memory; only the label font is
 * read from disk.
 */
#include "support/HostileServer.h"

#include <httplib.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace crumple_test {

namespace {

constexpr int64_t kHugeBytes = 200ll * 1024 * 1024;

// Returns the raw register without the final inversion, which Chunk() applies. Passing a returned
// value back in as crc continues the sum over more bytes.
uint32_t Crc32(const unsigned char* p, size_t n, uint32_t crc = 0xffffffffu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// PNG stores integers with the most significant byte first: 100000 is 0x000186A0 and becomes 00 01
// 86 A0.
void Be32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
// Mixing the two up makes decoders reject the chunk.
void Chunk(std::string& png, const char* type, const std::string& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  Be32(png, Crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()) ^ 0xffffffffu);
}

// Callback for stb's PNG writer. The context is the output string, and appending keeps the result
// right however many pieces arrive.
void AppendPng(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

struct Rgb {
  float r, g, b;
};

// Each channel is a clamped ramp around the colour circle: h = 0 gives (1, 0, 0), and h = 1/3
// gives (0, 1, 0).
Rgb Hue(float h) {  // h in [0, 1): a saturated colour
  float r = std::clamp(std::fabs(h * 6.f - 3.f) - 1.f, 0.f, 1.f);
  float g = std::clamp(2.f - std::fabs(h * 6.f - 2.f), 0.f, 1.f);
  float b = std::clamp(2.f - std::fabs(h * 6.f - 4.f), 0.f, 1.f);
  return {r, g, b};
}

const char* const kNames[] = {"Crash Derby", "Tow Rescue", "Drift City", "Monster Jump",
                              "Rally Storm", "Demolition", "Night Racer", "Stunt Park"};

/// Draws `text` in white, centred at row `baseline`, with DejaVu Sans Bold when the font is there.
void DrawLabel(std::vector<unsigned char>& px, int size, const std::string& text, float height, int baseline) {
  // Read once, on first use. Initialisation of a function-level static is thread-safe, which
  // matters because handler threads may draw tiles at the same time.
  static const std::vector<unsigned char> font = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }();
  stbtt_fontinfo info;
  // Without a usable font the tile keeps its background and simply has no text.
  if (font.empty() || !stbtt_InitFont(&info, font.data(), 0)) return;
  float scale = stbtt_ScaleForPixelHeight(&info, height);
  int width = 0;
  for (char c : text) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, c, &adv, &lsb);
    width += static_cast<int>(adv * scale);
  }
  // Leaves 4 pixels free on each side: on a 256 pixel tile a label 400 wide is scaled by 248/400 =
  // 0.62.
  if (width > size - 8) {  // shrink long names to fit
    scale *= static_cast<float>(size - 8) / static_cast<float>(width);
    width = size - 8;
  }
  int x = (size - width) / 2;
  for (char c : text) {
    int w = 0, h = 0, xo = 0, yo = 0;
    // The offsets place the bitmap relative to the pen position and the baseline; yo is negative
    // for the part of a glyph above the baseline.
    unsigned char* glyph = stbtt_GetCodepointBitmap(&info, scale, scale, c, &w, &h, &xo, &yo);
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx) {
        int X = x + xo + gx, Y = baseline + yo + gy;
        // Glyphs may reach past the tile, and the pixel index below has no other bounds check.
        if (X < 0 || Y < 0 || X >= size || Y >= size) continue;
        float a = glyph[gy * w + gx] / 255.f;
        unsigned char* p = &px[(static_cast<size_t>(Y) * size + X) * 4];
        // Blends towards white by coverage: 0 leaves the pixel as it is, 1 makes it 255. Alpha is
        // not touched.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(p[k] * (1.f - a) + 255.f * a);
      }
    stbtt_FreeBitmap(glyph, nullptr);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, c, &adv, &lsb);
    // Truncates each advance just as the measuring loop does, so an unshrunk label ends where the
    // centring assumed.
    x += static_cast<int>(adv * scale);
  }
}

}  // namespace

HostileServer::HostileServer() : server_(std::make_unique<httplib::Server>()) {}

// A std::thread destroyed while joinable ends the program, so the threads must be joined here even
// when the owner never called Stop().
HostileServer::~HostileServer() { Stop(); }

// Meaningful only after Start() has bound the port; before that the URL carries port 0.
std::string HostileServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
std::string HostileServer::ResetUrl() const { return "http://127.0.0.1:" + std::to_string(resetPort_) + "/reset"; }

// Takes effect for the next request that reaches the catch-all route, which is the one place that
// reads custom_.
void HostileServer::Put(const std::string& path, std::string body, std::string contentType) {
  std::lock_guard lock(mutex_);
  custom_[path] = {std::move(body), std::move(contentType)};
}

void HostileServer::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  custom_.erase(path);
}

// Uses find because operator[] would insert an entry and cannot be called on a const map. Requests
// to the reset listener are stored under "reset:" plus their request line, such as "reset:GET
// /reset HTTP/1.1".
int HostileServer::Hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

// Takes the mutex itself, and the mutex is not recursive, so a caller must not already hold it.
void HostileServer::Count(const std::string& path) {
  std::lock_guard lock(mutex_);
  ++hits_[path];
}

// Sleeps in 10 ms slices so that a stop is noticed within about one slice instead of after the
// whole wait. False tells the caller to abandon its answer.
bool HostileServer::SleepUnlessStopped(int milliseconds) const {
  for (int t = 0; t < milliseconds && !stopping_.load(); t += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !stopping_.load();
}

// The same index and size give the same picture. The size must be at least 8, because the band
// width size / 8 is an integer divisor.
std::string HostileServer::TilePicture(int index, int size) {
  std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
  // Hues advance by 0.29 per index and wrap at 1, so neighbouring tiles differ clearly: index 1
  // runs from 0.31 to 0.39, index 4 starts at 0.18.
  Rgb top = Hue(std::fmod(index * 0.29f + 0.02f, 1.f)), bottom = Hue(std::fmod(index * 0.29f + 0.1f, 1.f));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float t = static_cast<float>(y) / static_cast<float>(size - 1);
      float stripe = ((x + y) / (size / 8)) % 2 ? 0.92f : 1.f;  // diagonal bands
      // The distance from the centre to a corner is about 0.71 of the size, so the factor falls
      // from 1 in the middle to about 0.65 in the corners.
      float vignette = 1.f - 0.35f * std::pow(std::hypot(x - size * 0.5f, y - size * 0.5f) / (size * 0.71f), 2.f);
      unsigned char* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      float c[3] = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
      for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(std::clamp((0.25f + 0.6f * c[k]) * stripe * vignette, 0.f, 1.f) * 255.f);
      p[3] = 255;
    }
  // A dark band at the bottom for the name, and a big number above it.
  for (int y = size * 3 / 4; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(p[k] * 0.35f);
    }
  // Labels are drawn after the band is darkened, so they stay fully white. At size 256 the number
  // sits on row 148 and the name on row 235, inside the band that starts at row 192.
  DrawLabel(px, size, std::to_string(index + 1), size * 0.55f, size * 58 / 100);
  DrawLabel(px, size, kNames[static_cast<size_t>(index) % std::size(kNames)], size * 0.13f, size * 92 / 100);
  std::string png;
  stbi_write_png_to_func(&AppendPng, &png, size, size, 4, px.data(), size * 4);
  return png;
}

// The signature, lengths and checksums are correct, so a decoder gets as far as believing the
// size. The whole file is 65 bytes whatever dimensions it claims.
std::string HostileServer::PngHeader(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  // The explicit length is needed because the bytes include NULs, at which a plain C string would
  // end. The same holds for the IDAT data below.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));  // an empty zlib stream
  Chunk(png, "IEND", "");
  return png;
}

// Reads only constants and the port, which is fixed before the threads start, so both listeners
// may call it without the lock.
std::string HostileServer::GoodFeed() const {
  nlohmann::json feed = nlohmann::json::array();
  auto game = [&](const char* name, const char* id, bool status, int pic) {
    feed.push_back({{"name", name}, {"bundle_id", id}, {"status", status},
                    {"thumbnail_url", Url("/pic/" + std::to_string(pic) + ".png")},
                    {"game_link", std::string("https://games.example/") + id}});
  };
  game(kNames[0], "com.example.derby", false, 0);
  game("Crumple", "com.crumple.game", false, 7);
  game(kNames[1], "com.example.tow", true, 1);
  game(kNames[2], "com.example.drift", false, 2);
  return feed.dump(2);
}

// Handlers keep a pointer to this object, which holds because Stop() joins the serving threads
// before the members are destroyed.
void HostileServer::Routes() {
  httplib::Server& s = *server_;
  s.set_keep_alive_max_count(1);  // one request per connection: Stop() never waits on an idle keep-alive
  s.Get("/feed.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_content(GoodFeed(), "application/json");
  });
  // Takes exactly one digit, so stoi cannot fail and /pic/12.png falls through to the catch-all
  // route. Names wrap after eight: picture 8 is labelled like picture 0.
  s.Get(R"(/pic/(\d)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_content(TilePicture(std::stoi(req.matches[1])), "image/png");
  });
  s.Get("/drip.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // The provider runs after this handler has returned, so it shares ownership of the body
    // instead of referring to a local.
    auto body = std::make_shared<std::string>(GoodFeed());
    res.set_chunked_content_provider("application/json", [this, body](size_t offset, httplib::DataSink& sink) {
      if (offset >= body->size()) {
        sink.done();
        return true;
      }
      // Returning false aborts the answer. At one byte per wait, a body of n bytes takes at least
      // n seconds, so stopping must be able to cut in.
      if (!SleepUnlessStopped(1000)) return false;
      bytesStreamed_.store(std::max<int64_t>(bytesStreamed_.load(), static_cast<int64_t>(offset + 1)));
      return sink.write(body->data() + offset, 1);
    });
  });
  auto stream = [this](httplib::DataSink& sink, size_t offset) {
    static const std::string block(64 * 1024, 'x');
    // Caps the last piece so the total never passes kHugeBytes; from offset 0 that is 3200 full
    // blocks.
    size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), kHugeBytes - static_cast<int64_t>(offset)));
    if (stopping_.load() || !sink.write(block.data(), n)) return false;
    // Records progress only after a successful write, and keeps the largest offset reached by any
    // streamed answer.
    bytesStreamed_.store(std::max<int64_t>(bytesStreamed_.load(), static_cast<int64_t>(offset + n)));
    return true;
  };
  // The stream helper is captured by copy because it is a local of Routes() and is gone once that
  // returns.
  s.Get("/huge", [this, stream](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_content_provider(static_cast<size_t>(kHugeBytes), "application/json",
                             [stream](size_t offset, size_t, httplib::DataSink& sink) { return stream(sink, offset); });
  });
  s.Get("/huge-chunked", [this, stream](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_chunked_content_provider("application/json", [stream](size_t offset, httplib::DataSink& sink) {
      if (static_cast<int64_t>(offset) >= kHugeBytes) {
        // Without a declared length, done() is what sends the closing chunk and tells the client
        // that the body is complete.
        sink.done();
        return true;
      }
      return stream(sink, offset);
    });
  });
  s.Get("/truncated.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    auto body = std::make_shared<std::string>(GoodFeed().substr(0, 300));
    res.set_content_provider(4000, "application/json", [body](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // the rest never comes: the connection closes
      return sink.write(body->data(), body->size());
    });
  });
  s.Get("/wrong-types.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // In the first record every field has a wrong type; in the second only the name is right. The
    // last three entries are not objects at all.
    res.set_content(R"([{"name": 5, "bundle_id": ["com.example.x"], "status": "yes", "thumbnail_url": {"u": 1},
                        "game_link": null},
                       {"name": "Only a link", "bundle_id": 7, "status": 1, "thumbnail_url": 3.5,
                        "game_link": ["https://games.example/x"]},
                       "not an object", 42, null])",
                    "application/json");
  });
  s.Get("/deep.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // The brackets balance, so these 200 000 bytes are valid JSON and only the depth is extreme.
    res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
  });
  s.Get("/bad-links.json", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    nlohmann::json feed = nlohmann::json::array();
    const char* links[] = {"javascript:alert(1)", "file:///etc/passwd", "intent://scan/#Intent;scheme=zxing;end",
                           "https://games.example/a\nb", "https://games.example/\x01", "  https://games.example/",
                           "HTTPS://games.example/ok"};
    int i = 0;
    for (const char* link : links) {
      bool last = i == static_cast<int>(std::size(links)) - 1;
      // Each bad entry takes the next bad link as its picture, the sixth wrapping round to the
      // first. The last entry is the acceptable one, with an upper-case scheme and a real picture.
      feed.push_back({{"name", "bad " + std::to_string(i)}, {"bundle_id", "com.example.bad" + std::to_string(i)},
                      {"status", false},
                      {"thumbnail_url", last ? Url("/pic/3.png") : std::string(links[(i + 1) % 6])},
                      {"game_link", link}});
      ++i;
    }
    // dump() escapes the newline and the control character, so the feed itself is valid JSON and
    // the characters reappear only after parsing.
    res.set_content(feed.dump(), "application/json");
  });
  s.Get("/redirect-file", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_redirect("file:///etc/passwd");
  });
  s.Get("/redirect-loop", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // Every hop is counted, so Hits("/redirect-loop") shows how many redirects a client followed.
    res.set_redirect(Url("/redirect-loop"));
  });
  s.Get("/redirect-good", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_redirect(Url("/feed.json"));
  });
  s.Get("/not-a-picture.png", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.set_content("<html><body>certainly not a picture</body></html>", "image/png");
  });
  s.Get("/bomb.png", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // At four bytes a pixel the claimed picture would need 40 000 000 000 bytes once decoded.
    res.set_content(PngHeader(100000, 100000), "image/png");
  });
  s.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    res.status = std::stoi(req.matches[1]);
    res.set_content("error page", "text/plain");
  });
  // Must stay last: httplib tries handlers in the order they were registered, and this pattern
  // matches every path.
  s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Count(req.path);
    // Taken after Count(), which locks the same mutex, and held until the answer is filled in,
    // since the iterator points into custom_.
    std::lock_guard lock(mutex_);
    auto it = custom_.find(req.path);
    if (it == custom_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second.first, it->second.second.c_str());
  });

}

void HostileServer::ResetLoop() {
  // A raw listener: half a body, then SO_LINGER 0 and close, which sends a TCP reset (an HTTP library
  // would shut the socket down cleanly first).
  for (;;) {
    pollfd p{resetSocket_, POLLIN, 0};
    // Waits at most 20 ms at a time instead of blocking in accept, so the loop sees the stop flag
    // soon.
    int ready = ::poll(&p, 1, 20);
    if (stopping_.load()) return;
    if (ready <= 0) continue;
    int client = ::accept(resetSocket_, nullptr, nullptr);
    if (client < 0) continue;
    char buf[4096];
    std::string request;
    // Reads up to the blank line that ends the headers, but gives up after 64 KiB, two seconds of
    // silence or a closed connection, so one client cannot hold the loop for good.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      pollfd c{client, POLLIN, 0};
      if (::poll(&c, 1, 2000) <= 0) break;
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    Count("reset:" + request.substr(0, request.find("\r\n")));
    std::string body = GoodFeed();
    // Announces the full length although only half the body follows, so the client can tell that
    // the answer is incomplete.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    std::string half = head + body.substr(0, body.size() / 2);
    (void)!::send(client, half.data(), half.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the half arrive first
    linger l{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(client);
  }
}

// On failure no thread has been started, and a reset socket that was already opened is left for
// Stop() to close.
bool HostileServer::Start() {
  Routes();
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  resetSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, and getsockname then reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (resetSocket_ < 0 || ::bind(resetSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(resetSocket_, 16) != 0 || ::getsockname(resetSocket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return false;
  resetPort_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  resetThread_ = std::thread([this] { ResetLoop(); });
  return true;
}

// The flag goes up first, because joining the server thread would otherwise wait for slow answers
// to finish. It is never lowered, so an object serves for one Start() and Stop().
void HostileServer::Stop() {
  stopping_.store(true);
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  if (resetThread_.joinable()) resetThread_.join();
  // Closed only after the join, since ResetLoop() still uses the descriptor until then. Setting it
  // to -1 lets the destructor call Stop() again without closing it twice.
  if (resetSocket_ >= 0) ::close(resetSocket_);
  resetSocket_ = -1;
}

}  // namespace crumple_test
