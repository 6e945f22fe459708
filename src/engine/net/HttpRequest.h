#pragma once
// One HTTP GET in flight, as the main thread sees it. Made by HttpClient (GetText, GetPicture) and
// owned by whoever asked: destroying the request (or the component whose member or routine holds it)
// cancels the transfer. The result appears on the main thread, during the frame's BeforeUpdate, and
// never changes afterwards. In a routine:
//
//   engine::HttpRequest req = engine::HttpClient::Get().GetText(url);
//   co_await req.Wait();
//   if (!req.result().ok) { engine::Log::Info("feed: {}", req.result().error); co_return; }

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/PictureDecoder.h"
#include "engine/routines/Routine.h"

namespace engine {

class Texture;

/// Bounds of one request. Every transfer ends within `totalTimeout` whatever the server does.
struct HttpLimits {
  float connectTimeout = 5.f;      ///< seconds to reach the server (name lookup, TCP, TLS)
  float totalTimeout = 20.f;       ///< seconds for the whole request, redirects and body included
  size_t maxBodyBytes = 1u << 20;  ///< larger bodies fail (announced ones before they are read)
  int maxRedirects = 5;            ///< http and https only; more fail
  PictureLimits picture;           ///< picture requests: sizes accepted (checked on the header)
};

struct HttpResult {
  bool ok = false;     ///< a 2xx answer whose whole body arrived (and, for pictures, decoded)
  long status = 0;     ///< HTTP status of the last answer; 0 when none came
  std::string error;   ///< why it failed, one line naming the URL ("" when ok)
  std::string body;    ///< the body as received (a picture's encoded bytes too, for caches)
  std::shared_ptr<Texture> texture;  ///< picture requests: the decoded picture
};

enum class HttpKind { Text, Picture, PictureFile };

namespace detail {
/// Shared between the request handle (main thread) and the client's worker.
struct HttpTransfer {
  std::string url;  ///< or the file path of a PictureFile decode
  HttpKind kind = HttpKind::Text;
  HttpLimits limits;
  std::atomic<bool> cancelled{false};
  // Main thread only, set when the client hands the result over.
  bool done = false;
  HttpResult result;
};
class HttpWorker;
}  // namespace detail

class HttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  /// True once the result is in (an empty request counts as done, with a failed result).
  bool isDone() const { return !transfer_ || transfer_->done; }
  const HttpResult& result() const;
  const std::string& url() const;
  /// Stops the transfer; the request stays not done for ever. Safe to repeat.
  void Cancel();
  /// co_await req.Wait(): resumes after the frame's Update in which the result arrived.
  WaitUntil Wait() const;

 private:
  friend class HttpClient;
  HttpRequest(std::shared_ptr<detail::HttpTransfer> t, std::weak_ptr<detail::HttpWorker> w)
      : transfer_(std::move(t)), worker_(std::move(w)) {}
  std::shared_ptr<detail::HttpTransfer> transfer_;
  std::weak_ptr<detail::HttpWorker> worker_;
};

}  // namespace engine
