#pragma once
// Asynchronous HTTP for gameplay code, on libcurl's multi interface running on one worker thread.
// The frame never waits on the network: requests are queued to the worker, pictures are decoded
// there too, and results are handed to the main thread in the frame's BeforeUpdate (a System hook),
// where routines awaiting them resume after Update.
//
// What a server can do to us is bounded: connect and total timeouts, a maximum body size (announced
// lengths are refused before the body is read, streamed bodies are cut at the limit), at most
// `maxRedirects` redirects and only to http and https, TLS peers verified, pictures size-checked on
// their header before decoding. Only http and https URLs are fetched. No curl type leaves the .cpp.

#include <memory>
#include <string>

#include "engine/net/HttpRequest.h"
#include "engine/scene/Runtime.h"

namespace engine {

class HttpClient : public System {
 public:
  HttpClient();
  ~HttpClient() override;  ///< cancels everything in flight and joins the worker
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// The current runtime's client, added on first use.
  static HttpClient& Get();

  HttpRequest GetText(std::string url, const HttpLimits& limits = {});
  /// Downloads and decodes a picture (result().texture).
  HttpRequest GetPicture(std::string url, const HttpLimits& limits = {});
  /// Reads and decodes a picture file on the worker (a cache), with the same limits (maxBodyBytes
  /// bounds the file).
  HttpRequest DecodePictureFile(std::string path, const HttpLimits& limits = {});

  /// Hands finished results to their requests. Runs in BeforeUpdate; call it by hand without a runtime.
  void Poll();
  void BeforeUpdate() override { Poll(); }

  /// Requests handed to the worker and not yet handed back (cancelled ones drop out when the worker
  /// sees them).
  int inFlight() const;

 private:
  HttpRequest Queue(std::string url, HttpKind kind, const HttpLimits& limits);
  std::shared_ptr<detail::HttpWorker> worker_;
};

}  // namespace engine
