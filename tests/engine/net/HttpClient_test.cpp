// The HTTP client against the hostile local server: good answers, every way a server can misbehave
// (each bounded in time and memory, each a plain error), cancellation, and results on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"
#include "support/HostileServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using crumple_test::HostileServer;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Start()); }
  /// Polls until every request is done or `seconds` of real time have passed.
  bool PollUntilDone(engine::HttpClient& client, std::vector<engine::HttpRequest*> reqs, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      client.Poll();
      bool all = true;
      for (auto* r : reqs) all = all && r->isDone();
      if (all) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  HostileServer server;
};

TEST_F(HttpClientTest, FetchesTextAndPictures) {
  engine::HttpClient client;
  auto feed = client.GetText(server.Url("/feed.json"));
  auto pic = client.GetPicture(server.Url("/pic/2.png"));
  auto viaRedirect = client.GetText(server.Url("/redirect-good"));
  ASSERT_TRUE(PollUntilDone(client, {&feed, &pic, &viaRedirect}, 10.0));

  ASSERT_TRUE(feed.result().ok) << feed.result().error;
  EXPECT_EQ(feed.result().status, 200);
  auto json = nlohmann::json::parse(feed.result().body);
  ASSERT_TRUE(json.is_array());
  EXPECT_EQ(json.size(), 4u);
  EXPECT_EQ(viaRedirect.result().body, feed.result().body);

  ASSERT_TRUE(pic.result().ok) << pic.result().error;
  ASSERT_TRUE(pic.result().texture);
  EXPECT_EQ(pic.result().texture->width(), 256);
  EXPECT_EQ(pic.result().texture->height(), 256);
  EXPECT_FALSE(pic.result().body.empty());  // the encoded bytes, for a cache
  EXPECT_EQ(client.inFlight(), 0);
}

// Every misbehaviour ends as a failed result with a plain reason, within its limits, all at once.
TEST_F(HttpClientTest, HostileAnswersFailPlainlyWithinTheirLimits) {
  engine::HttpLimits limits;
  limits.totalTimeout = 1.5f;  // the slow drip must give up in seconds, not minutes
  limits.maxBodyBytes = 256 * 1024;
  struct Case {
    const char* name;
    std::string url;
    bool picture;
    const char* reason;  // part of the error text
  };
  const Case cases[] = {
      {"one byte a second", server.Url("/drip.json"), false, "imeout"},
      {"200 MB announced", server.Url("/huge"), false, "larger than 262144 bytes"},
      {"200 MB chunked", server.Url("/huge-chunked"), false, "larger than 262144 bytes"},
      {"truncated", server.Url("/truncated.json"), false, "artial"},
      {"redirect to file", server.Url("/redirect-file"), false, "rotocol"},
      {"redirect loop", server.Url("/redirect-loop"), false, "edirect"},
      {"404", server.Url("/status/404"), false, "HTTP 404"},
      {"500", server.Url("/status/500"), false, "HTTP 500"},
      {"reset mid-body", server.ResetUrl(), false, "reset"},
      {"not a picture", server.Url("/not-a-picture.png"), true, "not a picture"},
      {"decompression bomb", server.Url("/bomb.png"), true, "100000 x 100000 pixels is larger than allowed"},
      {"file link", "file:///etc/passwd", false, "only http and https"},
      {"javascript link", "javascript:alert(1)", false, "only http and https"},
      {"control character", server.Url("/feed.json\n"), false, "only http and https"},
      {"nothing listening", "http://127.0.0.1:1/feed.json", false, "127.0.0.1:1"},
  };
  engine::HttpClient client;
  std::vector<engine::HttpRequest> reqs;
  for (const Case& c : cases) reqs.push_back(c.picture ? client.GetPicture(c.url, limits) : client.GetText(c.url, limits));
  std::vector<engine::HttpRequest*> ptrs;
  for (auto& r : reqs) ptrs.push_back(&r);
  auto start = Clock::now();
  ASSERT_TRUE(PollUntilDone(client, ptrs, 8.0));
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 6.0);  // 1.5 s limits, a loaded machine
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto& r = reqs[i].result();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.texture);
    EXPECT_NE(r.error.find(cases[i].reason), std::string::npos) << r.error;
    EXPECT_LE(r.body.size(), limits.maxBodyBytes);
    EXPECT_EQ(r.body.find("root:"), std::string::npos);  // nothing of /etc/passwd
  }
  // The 200 MB body was streamed, not taken: the server stopped once the socket backed up.
  EXPECT_LT(server.bytesStreamed(), 64ll * 1024 * 1024);
  EXPECT_EQ(client.inFlight(), 0);
}

TEST_F(HttpClientTest, DestroyingTheRequestCancelsTheTransfer) {
  engine::HttpClient client;
  {
    auto drip = client.GetText(server.Url("/drip.json"));
    auto end = Clock::now() + std::chrono::seconds(5);
    while (server.Hits("/drip.json") == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(client.inFlight(), 1);
  }
  auto end = Clock::now() + std::chrono::seconds(2);
  while (client.inFlight() > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(client.inFlight(), 0);  // the worker let go within a poll interval, not at the 20 s timeout
}

// A component whose routine awaits a download: the result arrives on the main thread, and destroying
// the component ends the routine and cancels its transfer.
class Downloader : public engine::Component {
 public:
  std::string body;
  std::thread::id resumedOn;
  bool finished = false;
  engine::Routine Fetch(std::string url) {
    engine::HttpRequest req = engine::HttpClient::Get().GetText(std::move(url));
    co_await req.Wait();
    resumedOn = std::this_thread::get_id();
    body = req.result().body;
    finished = true;
  }
};

class HttpRoutineTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_TRUE(server.Start());
  }
  void StepUntil(const std::function<bool()>& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < end) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  HostileServer server;
};

TEST_F(HttpRoutineTest, RoutinesResumeOnTheMainThreadAndEndWithTheirOwner) {
  auto* go = engine::GameObject::Create("Downloader");
  auto* d = go->AddComponent<Downloader>();
  d->StartRoutine(d->Fetch(server.Url("/feed.json")));
  StepUntil([&] { return d->finished; }, 10.0);
  ASSERT_TRUE(d->finished);
  EXPECT_EQ(d->resumedOn, std::this_thread::get_id());
  EXPECT_NE(d->body.find("com.example.tow"), std::string::npos);

  auto* go2 = engine::GameObject::Create("Slow");
  auto* slow = go2->AddComponent<Downloader>();
  slow->StartRoutine(slow->Fetch(server.Url("/drip.json")));
  auto& client = engine::HttpClient::Get();
  StepUntil([&] { return server.Hits("/drip.json") > 0; }, 5.0);
  EXPECT_EQ(client.inFlight(), 1);
  engine::Object::Destroy(go2);
  StepUntil([&] { return client.inFlight() == 0; }, 2.0);
  EXPECT_EQ(client.inFlight(), 0);
}

}  // namespace
