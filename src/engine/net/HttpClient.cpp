/*
 * Carries requests from the main thread to one worker thread and their results back. Queue()
 * shares an HttpTransfer with the worker, whose loop starts it, drives curl and leaves a Finished
 * entry in a list; Poll() empties that list, builds textures and marks the transfers done. One
 * mutex guards the two lists and the stop flag, while cancellation travels through an atomic in
 * the transfer. The in-flight count rises in Submit and falls once for a transfer, wherever the
 * worker lets go of it.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"

namespace engine {

namespace detail {

namespace {

// The worker's own copy of an outcome. It must not write to transfer->result, which belongs to the
// main thread, and the picture stays plain pixels until Poll() makes the Texture.
struct Finished {
  std::shared_ptr<HttpTransfer> transfer;
  HttpResult result;
  DecodedPicture picture;
};

// Rounds to the nearest millisecond: 0.0015 s becomes 2. Zero or less becomes 1 ms, since curl
// reads a timeout of 0 as "use the default" or "no limit".
long Millis(float seconds) { return seconds <= 0.f ? 1L : static_cast<long>(seconds * 1000.f + 0.5f); }

// Expects ok to be true already and only ever takes it back; the encoded body is left in place
// either way.
void DecodeInto(Finished& f) {
  std::string error;
  if (!PictureDecoder::Decode(f.result.body, f.transfer->limits.picture, f.picture, error)) {
    f.result.ok = false;
    f.result.error = fmt::format("{}: {}", Log::Printable(f.transfer->url), error);
  }
}

void ReadPictureFile(Finished& f) {
  const std::string& path = f.transfer->url;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    f.result.error = fmt::format("{}: cannot read ({})", path, ec.message());
    return;
  }
  // Checked before the resize below, so an oversized file costs no memory. The early returns leave
  // ok at false.
  if (size > f.transfer->limits.maxBodyBytes) {
    f.result.error = fmt::format("{}: {} bytes is more than the {} allowed", path, size, f.transfer->limits.maxBodyBytes);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  f.result.body.resize(static_cast<size_t>(size));
  // A file that shrank after its size was taken gives a short read, which also counts as a failure
  // here.
  if (!in.read(f.result.body.data(), static_cast<std::streamsize>(size))) {
    f.result.error = fmt::format("{}: cannot read", path);
    return;
  }
  f.result.ok = true;
  DecodeInto(f);
  f.result.body.clear();  // the caller has the file
}

}  // namespace

/// The worker thread and its curl multi handle. Everything but Submit, Wakeup, Take and the counter
/// belongs to the worker thread.
class HttpWorker {
 public:
  // The thread starts last because Run() uses the multi handle and the other members at once.
  HttpWorker() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // A handful of parallel connections is plenty for a feed and its pictures.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 6L);
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
    thread_ = std::thread([this] { Run(); });
  }
  // Order matters: set the flag, wake a sleeping poll, join, and only then free the multi handle
  // that Run() was using. Requests still queued or running end without a result.
  ~HttpWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  void Submit(std::shared_ptr<HttpTransfer> t) {
    // Counted before the push, so the worker can never subtract a transfer that has not been added
    // yet.
    inFlight_.fetch_add(1);
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }
  void Wakeup() { curl_multi_wakeup(multi_); }
  // Swapping keeps the lock short. Pass an empty vector: whatever it holds would land in finished_
  // and be handed over by the next call.
  void Take(std::vector<Finished>& out) {
    std::lock_guard lock(mutex_);
    out.swap(finished_);
  }
  int inFlight() const { return inFlight_.load(); }

 private:
  // One running curl transfer. Curl keeps raw pointers to this object and its error buffer, so it
  // lives behind a unique_ptr and keeps its address when active_ grows or is reordered.
  struct Active {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  // Returning less than n makes curl abort the transfer. A body that exactly fills the limit
  // passes; with a limit of 1000 and 900 bytes stored, a chunk of 101 is refused. tooLarge tells
  // Complete() why, as curl itself reports just a write error.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    size_t n = size * count;
    if (a->transfer->cancelled.load(std::memory_order_relaxed)) return 0;
    if (a->body.size() + n > a->transfer->limits.maxBodyBytes) {
      a->tooLarge = true;
      return 0;  // curl ends the transfer with a write error
    }
    a->body.append(data, n);
    return n;
  }

  void Run() {
    std::vector<std::shared_ptr<HttpTransfer>> incoming;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        incoming.swap(incoming_);
      }
      // Done outside the lock, since Start() may read and decode a whole file, and Submit and Take
      // on the main thread must not wait for that.
      for (auto& t : incoming) Start(std::move(t));
      incoming.clear();
      DropCancelled();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Active* a = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &a);
        // Complete() frees the easy handle, which invalidates msg, so the result code is passed by
        // value and msg is not touched again.
        Complete(*a, msg->data.result);
      }
      // Sleeps until a socket is ready, a curl timer is due (at most 100 ms) or Submit/Cancel wakes it.
      curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    for (auto& a : active_) {
      curl_multi_remove_handle(multi_, a->easy);
      curl_easy_cleanup(a->easy);
    }
    active_.clear();
  }

  void Start(std::shared_ptr<HttpTransfer> t) {
    if (t->cancelled.load()) {
      inFlight_.fetch_sub(1);
      return;
    }
    // Must come before the URL check, which a plain file path would not pass. The file is read
    // right here, so network transfers pause meanwhile.
    if (t->kind == HttpKind::PictureFile) {
      Finished f{t, {}, {}};
      ReadPictureFile(f);
      Deliver(std::move(f));
      return;
    }
    if (!Application::IsOpenableURL(t->url)) {
      Finished f{t, {}, {}};
      f.result.error = fmt::format("{}: not fetched: only http and https links with a host and without spaces "
                                   "or control characters are", Log::Printable(t->url));
      Deliver(std::move(f));
      return;
    }
    auto a = std::make_unique<Active>();
    a->transfer = std::move(t);
    CURL* e = curl_easy_init();
    a->easy = e;
    const HttpTransfer& tr = *a->transfer;
    curl_easy_setopt(e, CURLOPT_URL, tr.url.c_str());
    // Lets Run() find the Active again from the bare handle in a completion message.
    curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorBuffer);
    // Keeps curl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(tr.limits.maxRedirects));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(tr.limits.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(tr.limits.totalTimeout));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(tr.limits.maxBodyBytes));
    // Turns statuses of 400 and above into CURLE_HTTP_RETURNED_ERROR, which Complete() reports as
    // the HTTP status.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Crumple");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpWorker::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
    curl_multi_add_handle(multi_, e);
    active_.push_back(std::move(a));
  }

  void DropCancelled() {
    for (size_t i = 0; i < active_.size();) {
      if (active_[i]->transfer->cancelled.load()) {
        // Remove() moves the last entry into slot i, so i stays put and that entry is checked
        // next.
        Remove(i);
        inFlight_.fetch_sub(1);
      } else {
        ++i;
      }
    }
  }

  // Fills the gap with the last entry, so order is not kept. The handle has to leave the multi
  // handle before its cleanup, and both must happen before the Active it points to is destroyed.
  void Remove(size_t i) {
    curl_multi_remove_handle(multi_, active_[i]->easy);
    curl_easy_cleanup(active_[i]->easy);
    active_[i] = std::move(active_.back());
    active_.pop_back();
  }

  // Size errors are tested first because an aborted oversized body also arrives as a general curl
  // error. A status outside 200 to 299 can still come with CURLE_OK, for instance 304, and fails
  // in the last test.
  void Complete(Active& a, CURLcode code) {
    Finished f{a.transfer, {}, {}};
    HttpResult& r = f.result;
    const std::string url = Log::Printable(a.transfer->url);
    curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &r.status);
    const size_t max = a.transfer->limits.maxBodyBytes;
    if (a.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = fmt::format("{}: body larger than {} bytes", url, max);
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
      r.error = fmt::format("{}: HTTP {}", url, r.status);
    } else if (code != CURLE_OK) {
      r.error = fmt::format("{}: {}{}{}", url, curl_easy_strerror(code), a.errorBuffer[0] ? ": " : "", a.errorBuffer);
    } else if (r.status < 200 || r.status > 299) {
      r.error = fmt::format("{}: HTTP {} is not an answer with a body", url, r.status);
    } else {
      r.ok = true;
      r.body = std::move(a.body);
      if (a.transfer->kind == HttpKind::Picture) DecodeInto(f);
    }
    for (size_t i = 0; i < active_.size(); ++i)
      if (active_[i].get() == &a) {
        // Destroys a. From here on only f may be used, which holds its own reference to the
        // transfer and the moved body.
        Remove(i);
        break;
      }
    Deliver(std::move(f));
  }

  void Deliver(Finished f) {
    inFlight_.fetch_sub(1);
    // The count has already dropped, so a cancelled transfer leaves no trace in it.
    if (f.transfer->cancelled.load()) return;
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(f));
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::shared_ptr<HttpTransfer>> incoming_;
  std::vector<Finished> finished_;
  // Touched by the worker thread alone, hence without the lock.
  std::vector<std::unique_ptr<Active>> active_;
  std::atomic<int> inFlight_{0};
};

}  // namespace detail

// ---- HttpRequest ----

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // The old transfer would otherwise run on with no handle left to cancel it. The
    // self-assignment test keeps a request from cancelling itself.
    Cancel();
    transfer_ = std::move(other.transfer_);
    worker_ = std::move(other.worker_);
  }
  return *this;
}

HttpRequest::~HttpRequest() { Cancel(); }

void HttpRequest::Cancel() {
  // exchange makes a second call return early. A finished request keeps its result, and an empty
  // or moved-from one does nothing.
  if (!transfer_ || transfer_->done || transfer_->cancelled.exchange(true)) return;
  // Wakes the worker so that it drops the transfer now instead of after its poll timeout. The weak
  // pointer is empty once the client is gone.
  if (auto w = worker_.lock()) w->Wakeup();
}

const HttpResult& HttpRequest::result() const {
  static const HttpResult none{false, 0, "no request", {}, {}};
  return transfer_ && transfer_->done ? transfer_->result : none;
}

const std::string& HttpRequest::url() const {
  static const std::string empty;
  return transfer_ ? transfer_->url : empty;
}

WaitUntil HttpRequest::Wait() const {
  // Captures the transfer itself, so the condition stays valid if the request is moved or
  // destroyed. After a cancel before completion it never becomes true.
  return WaitUntil([t = transfer_] { return !t || t->done; });
}

// ---- HttpClient ----

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;  // the worker's destructor joins its thread

HttpClient& HttpClient::Get() {
  Runtime& rt = Runtime::Current();
  if (auto* c = rt.GetSystem<HttpClient>()) return *c;
  // Added on demand for tests and tools; the game installs it at start, since adding a system from
  // inside another system's hook would disturb the loop over systems.
  return *rt.AddSystem(std::make_unique<HttpClient>());
}

HttpRequest HttpClient::Queue(std::string url, HttpKind kind, const HttpLimits& limits) {
  // The thread starts with the first request, so a client that fetches nothing has none.
  if (!worker_) worker_ = std::make_shared<detail::HttpWorker>();
  auto t = std::make_shared<detail::HttpTransfer>();
  t->url = std::move(url);
  t->kind = kind;
  t->limits = limits;
  // Fields must be filled in before this call; the worker reads them without a lock afterwards.
  worker_->Submit(t);
  return HttpRequest(std::move(t), worker_);
}

HttpRequest HttpClient::GetText(std::string url, const HttpLimits& limits) {
  return Queue(std::move(url), HttpKind::Text, limits);
}
HttpRequest HttpClient::GetPicture(std::string url, const HttpLimits& limits) {
  return Queue(std::move(url), HttpKind::Picture, limits);
}
HttpRequest HttpClient::DecodePictureFile(std::string path, const HttpLimits& limits) {
  return Queue(std::move(path), HttpKind::PictureFile, limits);
}

void HttpClient::Poll() {
  if (!worker_) return;
  std::vector<detail::Finished> done;
  worker_->Take(done);
  for (auto& f : done) {
    // Catches a cancel that came after the worker had delivered the result; such a request stays
    // not done.
    if (f.transfer->cancelled.load()) continue;
    if (f.result.ok && f.picture.width > 0) {
      auto tex = std::make_shared<Texture>();
      tex->SetPixels(f.picture.width, f.picture.height, std::move(f.picture.rgba));
      tex->wrapMode = TextureWrapMode::Clamp;
      tex->filterMode = FilterMode::Bilinear;
      f.result.texture = std::move(tex);
    }
    f.transfer->result = std::move(f.result);
    // Set last, because result() exposes the stored result as soon as done is true.
    f.transfer->done = true;
  }
}

int HttpClient::inFlight() const { return worker_ ? worker_->inFlight() : 0; }

}  // namespace engine
